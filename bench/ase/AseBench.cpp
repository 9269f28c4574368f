// Parsing throughput of the ASE reader on a large generated export: a
// closed path of many knots and a mesh with many vertices and faces.
#include "game/ase/AseFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Builds one ASCII export text in memory and times how File::load gets through it. The text is a
// pure function of the two counts, so runs are comparable, and its declared counts match the
// entries written. Both benchmarks go through parse with the same text and differ only in the
// flags they pass, so the gap between their times is what asking for geometry as well as shapes
// costs.
std::string generatedExport(int knots, int meshVertices)
{
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"generated\"\n";
    char line[160];
    text += "*SHAPEOBJECT {\n\t*NODE_NAME \"Path01\"\n\t*SHAPE_LINECOUNT 1\n\t*SHAPE_LINE 0 {\n\t\t*SHAPE_CLOSED\n";
    std::snprintf(line, sizeof line, "\t\t*SHAPE_VERTEXCOUNT %d\n", knots);
    text += line;
    for (int i = 0; i < knots; ++i) {
        // Each third entry is a KNOT and the two after it are INTERP: 0 is a KNOT, 1 and 2 are
        // INTERP, 3 is a KNOT again.
        std::snprintf(line, sizeof line, "\t\t*SHAPE_VERTEX_%s %d\t%.4f\t%.4f\t0.0000\n", i % 3 ? "INTERP" : "KNOT", i,
                      i * 0.731, i * -1.217);
        text += line;
    }
    text += "\t}\n}\n*GEOMOBJECT {\n\t*NODE_NAME \"Ground\"\n\t*MESH {\n";
    std::snprintf(line, sizeof line, "\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n", meshVertices, meshVertices);
    text += line;
    text += "\t\t*MESH_VERTEX_LIST {\n";
    for (int i = 0; i < meshVertices; ++i) {
        std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %5d\t%.4f\t%.4f\t%.4f\n", i, i * 0.5, i * 0.25, i * 0.125);
        text += line;
    }
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (int i = 0; i < meshVertices; ++i) {
        // The modulo wraps the last faces round to the first vertices, so no index leaves the
        // list: with 100000 vertices, face 99999 gets A 99999, B 0 and C 1.
        std::snprintf(line, sizeof line,
                      "\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
                      "\t*MESH_MTLID 0\n",
                      i, i, (i + 1) % meshVertices, (i + 2) % meshVertices);
        text += line;
    }
    text += "\t\t}\n\t}\n}\n";
    return text;
}

void parse(benchmark::State& state, int flags)
{
    // Being static, the text is built on the first call and shared by both benchmarks, outside the
    // timed loop.
    static const std::string text = generatedExport(100000, 100000);
    for (auto _ : state) {
        std::ostringstream out;
        kelvane::ase::File file(out);
        benchmark::DoNotOptimize(file.load(text, flags));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_AseShapesOnly(benchmark::State& state) { parse(state, kelvane::ase::kShapes); }
void BM_AseShapesAndGeometry(benchmark::State& state) { parse(state, kelvane::ase::kShapes | kelvane::ase::kGeoms); }

} // namespace

BENCHMARK(BM_AseShapesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AseShapesAndGeometry)->Unit(benchmark::kMillisecond);
