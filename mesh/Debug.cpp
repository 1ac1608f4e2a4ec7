#include "Debug.h"

#include <cstdio>
#include <utility>

#include "../shell/Shell.h"
#include "SelectedArt.h"
#include "Suites.h"

using namespace qx::s;

namespace qx {
namespace debug {

namespace {

// Written after every mesh's text in the one alert of AlertUVs.
const char kMeshSeparator[] = "\n---------\n";

// One value as "%f" prints it, followed by ", ". The buffer holds the widest
// double "%f" can give (309 digits, the point and six decimals).
void AppendValue(std::string& text, AIReal value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", double(value));
    text += buffer;
    text += ", ";
}

}  // namespace

void Alert(const char* text) { PluginAlert(text); }

int _UVsToString(ArtObject* mesh, std::string& text) {
    // The host's codes are not looked at: a failed query leaves the zero set
    // before it, which the read-out shows as such.
    ai::int32 cellsI = 0, cellsJ = 0;
    sMesh->GetSize(mesh, &cellsI, &cellsJ);
    try {
        std::string local = "U: ";
        for (ai::int32 n = 0; n <= cellsI; ++n) {
            AIReal u = 0;
            sMesh->GetU(mesh, n, &u);
            AppendValue(local, u);
        }
        local += "\nV: ";
        for (ai::int32 n = 0; n <= cellsJ; ++n) {
            AIReal v = 0;
            sMesh->GetV(mesh, n, &v);
            AppendValue(local, v);
        }
        text = std::move(local);
    } catch (...) {
        return 1;
    }
    return 0;
}

int AlertUV() {
    CSelectedArt meshes(kMeshArt);
    for (ai::int32 k = 0; k < meshes.Count(); ++k) {
        std::string text;
        _UVsToString(meshes[k], text);
        PluginAlert(text.c_str());
    }
    return 0;
}

int AlertUVs() {
    try {
        CSelectedArt meshes(kMeshArt);
        std::string all;
        for (ai::int32 k = 0; k < meshes.Count(); ++k) {
            std::string text;
            _UVsToString(meshes[k], text);
            all += text;
            all += kMeshSeparator;
        }
        PluginAlert(all.c_str());
    } catch (...) {
        return 1;
    }
    return 0;
}

}  // namespace debug
}  // namespace qx
