/*
 * Stands in for the plug-in's mesh operations, which here do no mesh work. Each entry point,
 * global or in a qx sub-namespace, passes its own name and arguments to Record. Record formats
 * them as text such as "Name(a,b)" and appends them to a process-wide list, together with a
 * snapshot of the color/opacity flags, two acquire counters, the host context depth and whether
 * operation suites are held. Tests read opCalls() after driving the plug-in. They can set
 * throwInNextOp() beforehand so that the next operation throws once it has been recorded.
 */
#include <stdexcept>

#include "../plugin/PluginState.h"
#include "RecordingOps.h"
#include "construct/BrushGrid.h"
#include "construct/Density.h"
#include "construct/DockedMeshes.h"
#include "construct/MeshFromPath.h"
#include "construct/SewMeshPath.h"
#include "construct/SewMeshes.h"
#include "construct/SewPaths.h"
#include "construct/Split.h"
#include "construct/ZeroRows.h"
#include "edit/Align.h"
#include "edit/ColorCapture.h"
#include "edit/ColorMove.h"
#include "edit/HandleOverlay.h"
#include "edit/Handles.h"
#include "edit/Knots.h"
#include "edit/Overlay.h"
#include "edit/SpreadAlongPath.h"
#include "edit/UVDirection.h"
#include "host/shell/Shell.h"
#include "mesh/ColorOpacity.h"
#include "mesh/Debug.h"
#include "mesh/Selection.h"

namespace qxt {

// A function-local static, so the list exists on first use from any translation unit. It holds
// every record pushed since it was last cleared by its reader.
std::vector<OpCall>& opCalls() {
    static std::vector<OpCall> calls;
    return calls;
}

// A one-shot switch: Record reads it and resets it on the call that throws.
bool& throwInNextOp() {
    static bool on = false;
    return on;
}

}  // namespace qxt

namespace {

// Each Arg overload renders one argument type. Bools print as true/false, axes as I/J and senses
// as inc/dec, and any other enum value prints as "?".
std::string Arg(int v) { return std::to_string(v); }
std::string Arg(long v) { return std::to_string(v); }
std::string Arg(bool v) { return v ? "true" : "false"; }
std::string Arg(AIMeshAxis a) { return a == kAIMeshIAxis ? "I" : a == kAIMeshJAxis ? "J" : "?"; }
std::string Arg(AIMeshAxisSense s) {
    return s == kAIMeshAxisIncreasing ? "inc" : s == kAIMeshAxisDecreasing ? "dec" : "?";
}

// For example, Record("KnotsDel", 1) builds parts {"", "1"} and records "KnotsDel(1)". With no
// arguments parts is just {""}, the loop never runs, and the record is "Name()".
template <class... A>
int Record(const char* name, A... args) {
    std::string call = std::string(name) + "(";
    // The leading empty element keeps the array non-empty when the pack is empty, since a
    // zero-length array is ill-formed. The loop below starts at 1 to skip it.
    const std::string parts[] = {"", Arg(args)...};
    // A comma goes before every part after the first.
    for (size_t k = 1; k < sizeof(parts) / sizeof(parts[0]); ++k) call += (k > 1 ? "," : "") + parts[k];
    call += ")";
    // The snapshot is taken at the moment of the call, so tests can check the state the caller set
    // up around each operation.
    qxt::opCalls().push_back(qxt::OpCall{call, CColorOpacity::sm_bUseColor,
                                         CColorOpacity::sm_bUseOpacity, gAcquireCount,
                                         qx::s::sAcquireCount, qxh::contextDepth(),
                                         qxt::operationSuitesHeld()});
    // The record is pushed before the throw, so a failing call still shows in opCalls(). The flag
    // is cleared first, so only this one call throws.
    if (qxt::throwInNextOp()) {
        qxt::throwInNextOp() = false;
        throw std::runtime_error("operation failed");
    }
    return 0;
}

}  // namespace

// Every wrapper forwards its parameters in declaration order. The return value is always 0 unless
// the call throws.
int MakeMeshGrid(int a, int b) { return Record("MakeMeshGrid", a, b); }
int MakeMeshCornerNodesAndCoords(int mode) { return Record("MakeMeshCornerNodesAndCoords", mode); }
int MakeMeshDotsGroup() { return Record("MakeMeshDotsGroup"); }
int MeshSwapCornerNodeAndVertex() { return Record("MeshSwapCornerNodeAndVertex"); }
int KnotsSplit() { return Record("KnotsSplit"); }
int KnotsDel(int keep) { return Record("KnotsDel", keep); }
int MeshSegmentsJoin() { return Record("MeshSegmentsJoin"); }
int VerticesDel(int correct) { return Record("VerticesDel", correct); }
int MeshCutter() { return Record("MeshCutter"); }
int MakeMeshFromPath(int o) { return Record("MakeMeshFromPath", o); }
int MakeMeshGridForBrush(int keep) { return Record("MakeMeshGridForBrush", keep); }
int MakeMeshFromBrushGrid(int keep) { return Record("MakeMeshFromBrushGrid", keep); }
int MeshAddTwo(int a, int b, int c) { return Record("MeshAddTwo", a, b, c); }
int MeshAddMany(int mode) { return Record("MeshAddMany", mode); }
int AddRowFromPath(long reverse, int side) { return Record("AddRowFromPath", reverse, side); }
int AddZeroRow() { return Record("AddZeroRow"); }
int DelZeroRow(int any) { return Record("DelZeroRow", any); }
int SewPathesNew() { return Record("SewPathesNew"); }

namespace qx {
namespace color {
// Names inside qx carry their namespace prefix, so same-named pairs such as color::Rotate and
// dir::Rotate, or color::Shift and sel::Shift, stay distinguishable in the log.
int Shift(AIMeshAxis a, AIMeshAxisSense s) { return Record("qx::color::Shift", a, s); }
int Flip(AIMeshAxis a) { return Record("qx::color::Flip", a); }
int Rotate(long cw) { return Record("qx::color::Rotate", cw); }
int Copy(int bottom, int swap) { return Record("qx::color::Copy", bottom, swap); }
int Spread(AIMeshAxis a, AIMeshAxisSense s) { return Record("qx::color::Spread", a, s); }
int Pattern(int i, int j) { return Record("qx::color::Pattern", i, j); }
int CatchFromRaster(int edge) { return Record("qx::color::CatchFromRaster", edge); }
int CatchFromMeshSurface(int edge) { return Record("qx::color::CatchFromMeshSurface", edge); }
}  // namespace color

namespace handles {
int SmoothNodes(int i, int j, int c) { return Record("qx::handles::SmoothNodes", i, j, c); }
int Nodes13or0(int m, int b, int i, int j) { return Record("qx::handles::Nodes13or0", m, b, i, j); }
int Angle90Deg(int j, int i) { return Record("qx::handles::Angle90Deg", j, i); }
}  // namespace handles

namespace align {
int NodesAlign(long coord, long mode) { return Record("qx::align::NodesAlign", coord, mode); }
int Turn180() { return Record("qx::align::Turn180"); }
int NodesSpreadAlongPath(long r, long h, int c) {
    return Record("qx::align::NodesSpreadAlongPath", r, h, c);
}
}  // namespace align

namespace sel {
int Nodes(long mode) { return Record("qx::sel::Nodes", mode); }
// Printed as true or false, unlike the numeric int and long arguments.
int Full(bool nodesOnly) { return Record("qx::sel::Full", nodesOnly); }
int Perim(long i, long j, long n) { return Record("qx::sel::Perim", i, j, n); }
int Cross(long i, long j, long n) { return Record("qx::sel::Cross", i, j, n); }
int Shift(long di, long dj) { return Record("qx::sel::Shift", di, dj); }
}  // namespace sel

namespace dens {
int Mul(int i, int j) { return Record("qx::dens::Mul", i, j); }
int Div(int i, int j) { return Record("qx::dens::Div", i, j); }
}  // namespace dens

namespace uv {
int ResetRelative() { return Record("qx::uv::ResetRelative"); }
int ResetLinear() { return Record("qx::uv::ResetLinear"); }
}  // namespace uv

namespace dir {
int Rotate(int cw) { return Record("qx::dir::Rotate", cw); }
int Flip(AIMeshAxis a) { return Record("qx::dir::Flip", a); }
}  // namespace dir

namespace debug {
int AlertUVs() { return Record("qx::debug::AlertUVs"); }
}  // namespace debug
}  // namespace qx
