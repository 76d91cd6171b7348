#include "chart/ChartShaders.h"

// The ES driver stores 32-bit vertex colours as b, g, r, a bytes; ".bgra" restores r, g, b, a.

const char* const OGLES2SimpleVS = R"(attribute vec3 inVertexPosition;
attribute vec3 inVertexNormal;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
uniform mat4 uWVPMatrix;
uniform float uThickness;
uniform vec4 uGlobalAmbient;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialEmissive;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    gl_Position = uWVPMatrix * vec4(inVertexPosition, 1.0);
    gl_PointSize = uThickness;
    vTextureCoord0 = inTexCoord0;
    vVertexColor = clamp(inVertexColor.bgra * uMaterialAmbient, 0.0, 1.0);
}
)";

const char* const OGLES2Solid = R"(precision mediump float;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    vec4 t = texture2D(uTextureUnit0, vTextureCoord0);
    gl_FragColor = vec4(vVertexColor.rgb * t.rgb, 1.0);
}
)";

// The alpha comes from the vertex colour alone.
const char* const OGLES2VertexAlpha = R"(precision mediump float;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    vec4 t = texture2D(uTextureUnit0, vTextureCoord0);
    gl_FragColor = vVertexColor * vec4(t.rgb, 1.0);
}
)";

// The alpha comes from the texture alone.
const char* const OGLES2TransparentAlphaChannel = R"(precision mediump float;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    vec4 t = texture2D(uTextureUnit0, vTextureCoord0);
    gl_FragColor = vec4(vVertexColor.rgb, 1.0) * t;
}
)";

// Fully transparent fragments (zero alpha in 8-bit terms) leave the depth buffer alone.
const char* const OGLES2Alpha = R"(precision mediump float;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    vec4 c = vVertexColor * texture2D(uTextureUnit0, vTextureCoord0);
    if (c.a <= 0.5 / 255.0)
        discard;
    gl_FragColor = c;
}
)";

const char* const OGLES2AlphaRef = R"(precision mediump float;
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
varying vec4 vVertexColor;
void main()
{
    vec4 t = texture2D(uTextureUnit0, vTextureCoord0);
    if (t.a < 0.5)
        discard;
    gl_FragColor = vec4(vVertexColor.rgb * t.rgb, 1.0);
}
)";

const char* const OGLES2PlaneVS = R"(attribute vec3 inVertexPosition;
attribute vec3 inVertexNormal;
attribute vec4 inVertexColor;
uniform mat4 uWVPMatrix;
uniform mat4 uNMatrix;
uniform float uThickness;
uniform vec4 uGlobalAmbient;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialEmissive;
varying vec4 vVertexColor;
varying vec3 Normal;
void main()
{
    gl_Position = uWVPMatrix * vec4(inVertexPosition, 1.0);
    gl_PointSize = uThickness;
    vVertexColor = clamp(inVertexColor.bgra * uMaterialAmbient, 0.0, 1.0);
    Normal = normalize((uNMatrix * vec4(inVertexNormal, 0.0)).xyz);
}
)";

// Lit from above and in front; faces turned away keep half their colour.
const char* const OGLES2Plane = R"(precision mediump float;
varying vec4 vVertexColor;
varying vec3 Normal;
void main()
{
    vec3 lightDirection = normalize(vec3(0.0, 1.0, -1.0));
    float nDotL = max(dot(lightDirection, Normal), 0.0);
    const float ambient = 0.5;
    gl_FragColor = vec4((ambient + (1.0 - ambient) * nDotL) * vVertexColor.rgb, 1.0);
}
)";

// The 3D terrain's shaders, in two forms from one text. With TERRAIN_LIGHT_PER_VERTEX (the
// form the 3D view draws with) the light's brightness and the specular term are worked out at
// the vertices and interpolated; without, at every pixel from the interpolated normal and
// direction to the camera (the reference the view's tests compare with). The light's term is
// linear in the interpolated normal and comes out the same; the camera's and the specular term
// differ by their curve across a mesh cell (90 m or more) and where a clamp at 0 falls inside a
// triangle. A software rasteriser pays for every pixel's normalisations and dot products, and
// the near ground is most of the view's pixels. The two texts are files of their own, included
// twice: GCC does not take a raw string of several lines inside a macro.
const char* const OGLES2TerrainVS = "#define TERRAIN_LIGHT_PER_VERTEX\n"
#include "chart/TerrainVertexShader.glsl.inc"
    ;
const char* const OGLES2Terrain = "#define TERRAIN_LIGHT_PER_VERTEX\n"
#include "chart/TerrainFragmentShader.glsl.inc"
    ;
const char* const OGLES2TerrainPerPixelVS =
#include "chart/TerrainVertexShader.glsl.inc"
    ;
const char* const OGLES2TerrainPerPixel =
#include "chart/TerrainFragmentShader.glsl.inc"
    ;

const char* const OGLES2Terrain2DVS = R"(attribute vec3 inVertexPosition;
attribute vec3 inVertexNormal;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
uniform mat4 uWVPMatrix;
varying vec2 vTextureCoord0;
void main()
{
    vTextureCoord0 = inTexCoord0;
    gl_Position = uWVPMatrix * vec4(inVertexPosition, 1.0);
}
)";

const char* const OGLSimpleVS = R"(uniform mat4 uWVPMatrix;
varying vec2 vTextureCoord0;
void main()
{
    vTextureCoord0 = gl_MultiTexCoord0.xy;
    gl_Position = uWVPMatrix * gl_Vertex;
}
)";

// The terrain image on unit 0: green and blue bytes = height in metres + 12000, alpha and red =
// the surface normal's x and z mapped to [0, 1]. Heights are decoded in units of 255 m (12000 m
// is 47.059 of them); the colour ramp on unit 1 varies along x only.
const char* const GLSLTerrain2D = R"(#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D uTextureUnit0;
uniform sampler2D uTextureUnit1;
uniform float uMinH;
uniform float uMaxH;
uniform float uAltitude;
uniform float normalAlpha;
uniform float warnAlpha;
uniform vec3 lightDir;
uniform vec3 uWaterColor;
uniform vec3 uMinColor;
uniform float uAmbient;
uniform float uAmbientWarnings;
varying vec2 vTextureCoord0;
void main()
{
    vec4 c = texture2D(uTextureUnit0, vTextureCoord0);
    float elevation = c.g * 256.0 + c.b - 47.059;
    // Unknown terrain is coded far below the sea (-12000 m): nothing is drawn there. A threshold
    // (-1000 m, in units of 255 m) because the texture is filtered at the edge of known terrain.
    if (elevation < -3.92157) discard;

    // Sea level: the water colour, without shading or warnings.
#ifdef GL_ES
    if (abs(c.g * 255.0 - 46.0) <= 0.5 && abs(c.b * 255.0 - 224.0) <= 0.5) {
#else
    if (abs(elevation) < 0.002) {
#endif
        gl_FragColor = vec4(uWaterColor, normalAlpha);
        return;
    }

    float progress = (elevation - uMinH) / (uMaxH - uMinH);
    vec4 terrain = texture2D(uTextureUnit1, vec2(progress, 0.5));

    float nx = (c.a - 0.5) * 2.0;
    float nz = (c.r - 0.5) * 2.0;
    vec3 normal = normalize(vec3(nx, sqrt(max(1.0 - nx * nx - nz * nz, 0.0)), nz));
    float cosLight = max(dot(-lightDir, normal), 0.0);
    float brightness = uAmbient + (1.0 - uAmbient) * cosLight;

    terrain.a = normalAlpha;
    vec3 minColor = (0.8 + 0.2 * brightness) * uMinColor;

    // Less than 183 m below the aircraft: red at 30 m and closer, yellow at 183 m; 0.11765, 0.6,
    // 0.52157 and 0.19608 are 30, 153, 133 and 50 m in units of 255 m.
    float deltaHeight = max(uAltitude - elevation, 0.0);
    if (deltaHeight < 0.71765) {
        float k = max(deltaHeight - 0.11765, 0.0) / 0.6;
        vec4 warning = vec4((1.0 - k) * vec3(1.0, 0.0, 0.0) + k * vec3(1.0, 1.0, 0.0), warnAlpha);
        float k2 = clamp((deltaHeight - 0.52157) / 0.19608, 0.2, 1.0);
        terrain = k2 * terrain + (1.0 - k2) * warning;
        brightness = uAmbientWarnings + (1.0 - uAmbientWarnings) * cosLight;
        minColor = vec3(0.0);
    }

    vec3 rgb = smoothstep(0.0, 1.0, terrain.rgb * brightness);
    rgb = rgb * brightness;
    rgb = minColor + (1.0 - minColor) * rgb;
    gl_FragColor = vec4(rgb, terrain.a);
}
)";

// Over a raster chart: grey hill shading whose opacity is its brightness (light from the side, its
// vertical part removed), and the warning colours half transparent. No water.
const char* const GLSLTerrain2DForRaster = R"(#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D uTextureUnit0;
uniform float uMinH;
uniform float uAltitude;
uniform float uMaxH;
uniform vec3 lightDir;
varying vec2 vTextureCoord0;
void main()
{
    vec4 c = texture2D(uTextureUnit0, vTextureCoord0);
    float elevation = c.g * 256.0 + c.b - 47.059;
    // Unknown terrain is coded far below the sea (-12000 m): nothing is drawn there. A threshold
    // (-1000 m, in units of 255 m) because the texture is filtered at the edge of known terrain.
    if (elevation < -3.92157) discard;

    float nx = (c.a - 0.5) * 2.0;
    float nz = (c.r - 0.5) * 2.0;
    vec3 normal = normalize(vec3(nx, sqrt(max(1.0 - nx * nx - nz * nz, 0.0)), nz));

    // A light without horizontal part (or none at all) shades nothing, instead of normalising zero.
    vec3 level = vec3(lightDir.x, 0.0, lightDir.z);
    float levelLength = length(level);
    float cosLight = levelLength > 0.0 ? max(dot(-level / levelLength, normal), 0.0) : 0.0;
    vec4 colour = vec4(cosLight);

    float deltaHeight = max(uAltitude - elevation, 0.0);
    if (deltaHeight < 0.71765) {
        float k = max(deltaHeight - 0.11765, 0.0) / 0.6;
        vec3 warning = (1.0 - k) * vec3(1.0, 0.0, 0.0) + k * vec3(1.0, 1.0, 0.0);
        colour = vec4(max(dot(-lightDir, normal), 0.0) * warning, 0.5);
        colour.rgb = smoothstep(0.0, 1.0, colour.rgb);
    }
    gl_FragColor = colour;
}
)";

const char* const VertexAndTextureColorVS = R"(#ifdef GL_ES
attribute vec3 inVertexPosition;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
varying vec4 vVertexColor;
#endif
uniform mat4 uWVPMatrix;
varying vec2 vTextureCoord0;
void main()
{
#ifdef GL_ES
    vTextureCoord0 = inTexCoord0;
    gl_Position = uWVPMatrix * vec4(inVertexPosition, 1.0);
    vVertexColor = clamp(inVertexColor.bgra, 0.0, 1.0);
#else
    vTextureCoord0 = gl_MultiTexCoord0.xy;
    gl_Position = uWVPMatrix * gl_Vertex;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
#endif
}
)";

const char* const VertexAndTextureColorFS = R"(#ifdef GL_ES
precision mediump float;
varying vec4 vVertexColor;
#define VCOLOR vVertexColor
#else
#define VCOLOR gl_Color
#endif
uniform sampler2D uTextureUnit0;
varying vec2 vTextureCoord0;
void main()
{
    gl_FragColor = VCOLOR * texture2D(uTextureUnit0, vTextureCoord0);
}
)";

// Thin line geometry becomes a tube: each vertex moves along its normal by a radius that grows
// with its depth in front of the camera, so far parts stay visible and near parts stay thin.
const char* const ProcedureVS = R"(#ifdef GL_ES
attribute vec3 inVertexPosition;
attribute vec3 inVertexNormal;
attribute vec4 inVertexColor;
attribute vec2 inTexCoord0;
varying vec4 vVertexColor;
#define VERTEX inVertexPosition
#define NORMAL inVertexNormal
#define TEXCOORD0 inTexCoord0
#else
#define VERTEX gl_Vertex.xyz
#define NORMAL gl_Normal
#define TEXCOORD0 gl_MultiTexCoord0.xy
#endif
uniform float uRadius;
uniform float uMaxRadius;
uniform float uSlope;
uniform mat4 uWVPMatrix;
uniform mat4 uWMatrix;
varying vec3 vVertexNormal;
varying vec2 vTextureCoord0;
varying vec3 vToCamera;
float radius(float depth)
{
    return min(uRadius + uSlope * depth, uMaxRadius);
}
void main()
{
    float depth = (uWVPMatrix * vec4(VERTEX, 1.0)).w;
    vec3 p = VERTEX + radius(depth) * NORMAL;
    gl_Position = uWVPMatrix * vec4(p, 1.0);
#ifdef GL_ES
    vVertexColor = inVertexColor.bgra;
#else
    gl_FrontColor = gl_Color;
#endif
    vTextureCoord0 = TEXCOORD0;
    vVertexNormal = normalize((uWMatrix * vec4(NORMAL, 0.0)).xyz);
}
)";

// Faces towards and away from the light are brightened alike; faces edge-on keep the vertex colour.
const char* const ProcedureFS = R"(#ifdef GL_ES
precision mediump float;
varying vec4 vVertexColor;
#define VCOLOR vVertexColor
#else
#define VCOLOR gl_Color
#endif
uniform vec3 uLightDir;
varying vec3 vVertexNormal;
const vec3 lightColor = vec3(0.5, 0.5, 0.4);
const vec3 ambientColor = vec3(0.9, 0.9, 0.9);
void main()
{
    vec3 c = VCOLOR.rgb;
    float l = abs(-dot(vVertexNormal, uLightDir));
    l = l * l;
    gl_FragColor = vec4(clamp(c + l * lightColor, 0.0, 1.0), 1.0);
}
)";
