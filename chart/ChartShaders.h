#pragma once
// The GLSL sources of the named shader materials. Sources that serve both desktop OpenGL and
// OpenGL ES 2 switch on GL_ES, which only the ES compiler defines; the ES-only sources read the
// ES driver's named vertex attributes, the desktop-only one the fixed-function inputs.

// The five plain materials and the aircraft material (OpenGL ES 2 only).
extern const char* const OGLES2SimpleVS;
extern const char* const OGLES2Solid;
extern const char* const OGLES2VertexAlpha;
extern const char* const OGLES2TransparentAlphaChannel;
extern const char* const OGLES2Alpha;
extern const char* const OGLES2AlphaRef;
extern const char* const OGLES2PlaneVS;
extern const char* const OGLES2Plane;

// Terrain coloured by height: the 3D meshes (both drivers), the 2D map's terrain image.
extern const char* const OGLES2TerrainVS;
extern const char* const OGLES2Terrain;
// The same with the light worked out at every pixel: the reference of the 3D view's tests.
extern const char* const OGLES2TerrainPerPixelVS;
extern const char* const OGLES2TerrainPerPixel;
extern const char* const OGLES2Terrain2DVS;  // OpenGL ES 2 only
extern const char* const OGLSimpleVS;        // desktop OpenGL only
extern const char* const GLSLTerrain2D;
extern const char* const GLSLTerrain2DForRaster;

// Vertex colour times texture (both drivers).
extern const char* const VertexAndTextureColorVS;
extern const char* const VertexAndTextureColorFS;

// The procedure tunnel (both drivers).
extern const char* const ProcedureVS;
extern const char* const ProcedureFS;
