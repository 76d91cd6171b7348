#pragma once
// Writes meshes in the engine's B3D chunk format: one node with one mesh, its triangles grouped
// by brush. Brushes are either untextured (vertex colours) or carry one texture, named by file
// name; the engine's loader finds that file beside the mesh.
//
// Little-endian chunks: a four-letter tag, the content length as int32, the content.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace b3d {

class Chunk {
public:
    void tag(const char* name) {
        starts.push_back(bytes.size());
        bytes.insert(bytes.end(), name, name + 4);
        i32(0);  // length, patched by end()
    }
    void end() {
        const size_t start = starts.back();
        starts.pop_back();
        const uint32_t length = static_cast<uint32_t>(bytes.size() - start - 8);
        for (int i = 0; i < 4; ++i) bytes[start + 4 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    void i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void str(const char* s) { bytes.insert(bytes.end(), s, s + std::strlen(s) + 1); }
    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;
};

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float r, g, b;
    float u = 0, v = 0;
};

// A brush: its name, whether it is drawn full-bright (no lighting), and the texture file it
// carries, or none.
struct Brush {
    std::string name;
    std::string texture;  // empty: untextured
    bool fullBright = true;
    // The brush colour the engine loads as the material's diffuse colour.
    float colour[3] = {1.f, 1.f, 1.f};
    // Vertex colours shown (else the brush colour alone).
    bool vertexColours = true;
};

struct Mesh {
    std::vector<Vertex> vertices;
    // Triangles per brush, in the order of `brushes`; each becomes one mesh buffer.
    std::vector<std::vector<int32_t>> triangles{{}};

    // A flat quad from four corners given clockwise as seen from the side the normal points to
    // (the engine's front faces are clockwise), added to brush `brush`.
    void quad(const float (&c)[4][3], const float (&n)[3], const float (&rgb)[3], int brush = 0) {
        const float uv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        quad(c, n, rgb, uv, brush);
    }
    // The same with a texture coordinate per corner.
    void quad(const float (&c)[4][3], const float (&n)[3], const float (&rgb)[3], const float (&uv)[4][2],
              int brush = 0) {
        const int32_t base = static_cast<int32_t>(vertices.size());
        for (int k = 0; k < 4; ++k)
            vertices.push_back(
                {c[k][0], c[k][1], c[k][2], n[0], n[1], n[2], rgb[0], rgb[1], rgb[2], uv[k][0], uv[k][1]});
        if (triangles.size() <= size_t(brush)) triangles.resize(size_t(brush) + 1);
        for (int32_t i : {0, 1, 2, 0, 2, 3}) triangles[size_t(brush)].push_back(base + i);
    }
};

[[noreturn]] inline void fail(const std::string& message) {
    std::fprintf(stderr, "b3d: %s\n", message.c_str());
    std::exit(1);
}

// The mesh under one node named `nodeName`. Vertices carry normals and colours, and one set of
// texture coordinates as soon as a brush has a texture.
inline void write(const Mesh& mesh, const std::vector<Brush>& brushes, const char* nodeName, const std::string& path) {
    if (brushes.size() != mesh.triangles.size()) fail("one triangle list per brush needed for " + path);
    std::vector<std::string> textures;
    std::vector<int32_t> textureOfBrush;
    for (const Brush& b : brushes) {
        if (b.texture.empty()) {
            textureOfBrush.push_back(-1);
            continue;
        }
        textureOfBrush.push_back(static_cast<int32_t>(textures.size()));
        textures.push_back(b.texture);
    }
    const bool textured = !textures.empty();

    Chunk c;
    c.tag("BB3D");
    c.i32(1);  // version

    if (textured) {
        c.tag("TEXS");
        for (const std::string& t : textures) {
            c.str(t.c_str());
            c.i32(1);                             // flags: colour
            c.i32(2);                             // blend: multiply
            for (float v : {0.f, 0.f}) c.f32(v);  // position
            for (float v : {1.f, 1.f}) c.f32(v);  // scale
            c.f32(0.f);                           // rotation
        }
        c.end();
    }

    // Full-bright brushes need no light; all show vertex colours and both sides.
    c.tag("BRUS");
    c.i32(textured ? 1 : 0);  // textures per brush
    for (size_t i = 0; i < brushes.size(); ++i) {
        c.str(brushes[i].name.c_str());
        for (float v : {brushes[i].colour[0], brushes[i].colour[1], brushes[i].colour[2], 1.f}) c.f32(v);
        c.f32(0.f);                                       // shininess
        c.i32(1);                                         // blend: alpha
        // fx: full-bright, vertex colours, no culling
        c.i32((brushes[i].fullBright ? 1 : 0) | (brushes[i].vertexColours ? 2 : 0) | 16);
        if (textured) c.i32(textureOfBrush[i]);
    }
    c.end();

    c.tag("NODE");
    c.str(nodeName);
    for (float v : {0.f, 0.f, 0.f}) c.f32(v);       // position
    for (float v : {1.f, 1.f, 1.f}) c.f32(v);       // scale
    for (float v : {1.f, 0.f, 0.f, 0.f}) c.f32(v);  // rotation w, x, y, z
    c.tag("MESH");
    c.i32(0);  // brush
    c.tag("VRTS");
    c.i32(1 | 2);             // normals and colours
    c.i32(textured ? 1 : 0);  // texture coordinate sets
    c.i32(textured ? 2 : 0);  // components per set
    for (const Vertex& v : mesh.vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.r, v.g, v.b, 1.f}) c.f32(f);
        if (textured) {
            c.f32(v.u);
            c.f32(v.v);
        }
    }
    c.end();
    for (size_t b = 0; b < brushes.size(); ++b) {
        c.tag("TRIS");
        c.i32(static_cast<int32_t>(b));  // brush
        for (int32_t i : mesh.triangles[b]) c.i32(i);
        c.end();
    }
    c.end();  // MESH
    c.end();  // NODE
    c.end();  // BB3D

    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) fail("cannot write " + path);
    if (std::fwrite(c.data().data(), 1, c.data().size(), fp) != c.data().size()) fail("short write " + path);
    std::fclose(fp);
}

}  // namespace b3d
