/*
 * Turns a panel click into one operation call. kDispatch maps each function id to four captureless
 * calls, one per modifier combination, and FindCell picks one from the Alt and Ctrl keys.
 * BtnsRunQxFunc wraps the work in the shell's suites and the host's application context. Inside
 * it, RunQXFunc sets the colour and opacity flags, opens the operations' suite bracket, runs the
 * cell with exceptions caught, and closes the bracket. Each bracket is closed in reverse order of
 * opening.
 */
#include "Dispatcher.h"

#include "../construct/BrushGrid.h"
#include "../construct/Density.h"
#include "../construct/DockedMeshes.h"
#include "../construct/MeshFromPath.h"
#include "../construct/SewMeshPath.h"
#include "../construct/SewMeshes.h"
#include "../construct/SewPaths.h"
#include "../construct/Split.h"
#include "../construct/ZeroRows.h"
#include "../edit/Align.h"
#include "../edit/ColorCapture.h"
#include "../edit/ColorMove.h"
#include "../edit/HandleOverlay.h"
#include "../edit/Handles.h"
#include "../edit/Knots.h"
#include "../edit/Overlay.h"
#include "../edit/SpreadAlongPath.h"
#include "../edit/UVDirection.h"
#include "../mesh/ColorOpacity.h"
#include "../mesh/Debug.h"
#include "../mesh/Selection.h"
#include "../mesh/Suites.h"
#include "../shell/Shell.h"

namespace {

using Cell = void (*)();  // one call with fixed arguments; null: nothing runs

// One row per function id; the cells in the order [], [Alt], [Ctrl], [Ctrl]+[Alt].
struct Row {
    // Found by a linear scan in which the first row with the id wins, so a later row with the same
    // id would never be reached.
    int funcId;
    // Several rows repeat one call in all four cells, as 133 and 140 do, so the modifiers change
    // nothing there. The lambdas must stay captureless to convert to Cell.
    Cell cell[4];
};

// Short names for the table's lambdas; captureless lambdas can still read these namespace-scope
// constants.
const AIMeshAxis I = kAIMeshIAxis;
const AIMeshAxis J = kAIMeshJAxis;
const AIMeshAxisSense kUp = kAIMeshAxisIncreasing;
const AIMeshAxisSense kDown = kAIMeshAxisDecreasing;

// Every operation's result is ignored.
const Row kDispatch[] = {
    {131, {[] { MakeMeshGrid(0, 0); }, [] { MakeMeshGrid(0, 1); }, [] { MakeMeshGrid(1, 0); },
           [] { MakeMeshDotsGroup(); }}},
    {132, {[] { MakeMeshCornerNodesAndCoords(0); }, [] { MakeMeshCornerNodesAndCoords(1); },
           [] { MakeMeshCornerNodesAndCoords(2); }, [] { MakeMeshCornerNodesAndCoords(0); }}},
    {133, {[] { MeshSwapCornerNodeAndVertex(); }, [] { MeshSwapCornerNodeAndVertex(); },
           [] { MeshSwapCornerNodeAndVertex(); }, [] { MeshSwapCornerNodeAndVertex(); }}},
    {134, {[] { KnotsSplit(); }, [] { KnotsDel(1); }, [] { KnotsDel(0); }, nullptr}},
    {135, {[] { MeshSegmentsJoin(); }, [] { VerticesDel(1); }, [] { VerticesDel(0); }, nullptr}},
    {136, {[] { qx::color::Shift(I, kUp); }, [] { qx::color::Shift(I, kDown); },
           [] { qx::color::Shift(J, kUp); }, [] { qx::color::Shift(J, kDown); }}},
    {137, {[] { qx::color::Flip(I); }, [] { qx::color::Flip(I); }, [] { qx::color::Flip(J); },
           [] { qx::color::Flip(J); }}},
    {138, {[] { qx::color::Rotate(1); }, [] { qx::color::Rotate(0); }, nullptr, nullptr}},
    {139, {[] { qx::color::Copy(0, 0); }, [] { qx::color::Copy(1, 0); },
           [] { qx::color::Copy(0, 1); }, [] { qx::color::Copy(1, 1); }}},
    {140, {[] { MeshCutter(); }, [] { MeshCutter(); }, [] { MeshCutter(); }, [] { MeshCutter(); }}},
    {141, {[] { MakeMeshFromPath(0); }, [] { MakeMeshFromPath(1); }, [] { MakeMeshFromPath(0); },
           [] { MakeMeshFromPath(1); }}},
    {142, {[] { MakeMeshGridForBrush(0); }, [] { MakeMeshGridForBrush(1); },
           [] { MakeMeshGridForBrush(0); }, [] { MakeMeshGridForBrush(1); }}},
    {143, {[] { MakeMeshFromBrushGrid(0); }, [] { MakeMeshFromBrushGrid(1); },
           [] { MakeMeshFromBrushGrid(0); }, [] { MakeMeshFromBrushGrid(1); }}},
    {144, {[] { qx::handles::SmoothNodes(1, 1, 0); }, [] { qx::handles::SmoothNodes(1, 0, 0); },
           [] { qx::handles::SmoothNodes(0, 1, 0); }, [] { qx::handles::SmoothNodes(0, 0, 1); }}},
    {145, {[] { qx::handles::Nodes13or0(0, 0, 0, 0); }, [] { qx::handles::Nodes13or0(0, 1, 1, 0); },
           [] { qx::handles::Nodes13or0(0, 1, 0, 1); },
           [] { qx::handles::Nodes13or0(0, 1, 1, 1); }}},
    {146, {[] { qx::handles::Nodes13or0(1, 0, 0, 0); }, [] { qx::handles::Nodes13or0(1, 1, 1, 0); },
           [] { qx::handles::Nodes13or0(1, 1, 0, 1); },
           [] { qx::handles::Nodes13or0(1, 1, 1, 1); }}},
    {147, {[] { qx::align::NodesAlign(1, 0); }, [] { qx::align::NodesAlign(1, 1); },
           [] { qx::align::NodesAlign(1, 2); }, nullptr}},
    {148, {[] { qx::align::NodesAlign(0, 0); }, [] { qx::align::NodesAlign(0, 1); },
           [] { qx::align::NodesAlign(0, 2); }, nullptr}},
    {149, {[] { qx::color::Spread(I, kUp); }, [] { qx::color::Spread(I, kDown); },
           [] { qx::color::Spread(J, kUp); }, [] { qx::color::Spread(J, kDown); }}},
    {150, {[] { qx::sel::Full(false); }, [] { qx::sel::Full(false); }, [] { qx::sel::Full(false); },
           [] { qx::sel::Full(false); }}},
    {151, {[] { qx::sel::Perim(1, 1, 0); }, [] { qx::sel::Perim(1, 0, 0); },
           [] { qx::sel::Perim(0, 1, 0); }, [] { qx::sel::Perim(1, 1, 0); }}},
    {152, {[] { MeshAddTwo(0, 0, 0); }, [] { MeshAddTwo(1, 0, 0); }, [] { MeshAddTwo(0, 1, 0); },
           [] { MeshAddTwo(1, 1, 0); }}},
    {153, {[] { MeshAddTwo(0, 0, 1); }, [] { MeshAddTwo(1, 0, 1); }, [] { MeshAddTwo(0, 1, 1); },
           [] { MeshAddTwo(1, 1, 1); }}},
    {154, {[] { qx::color::Pattern(0, 0); }, [] { qx::color::Pattern(1, 0); },
           [] { qx::color::Pattern(0, 1); }, [] { qx::color::Pattern(0, 0); }}},
    {155, {[] { qx::sel::Cross(1, 1, 0); }, [] { qx::sel::Cross(1, 0, 0); },
           [] { qx::sel::Cross(0, 1, 0); }, [] { qx::sel::Cross(1, 1, 0); }}},
    {156, {[] { qx::sel::Shift(1, 0); }, [] { qx::sel::Shift(-1, 0); }, [] { qx::sel::Shift(0, 1); },
           [] { qx::sel::Shift(0, -1); }}},
    {157, {[] { qx::align::NodesSpreadAlongPath(0, 1, 0); },
           [] { qx::align::NodesSpreadAlongPath(1, 1, 0); },
           [] { qx::align::NodesSpreadAlongPath(0, 1, 1); },
           [] { qx::align::NodesSpreadAlongPath(1, 1, 1); }}},
    {158, {[] { qx::color::CatchFromRaster(1); }, [] { qx::color::CatchFromMeshSurface(1); },
           [] { qx::color::CatchFromRaster(0); }, [] { qx::color::CatchFromMeshSurface(0); }}},
    {159, {[] { qx::handles::Angle90Deg(1, 1); }, [] { qx::handles::Angle90Deg(1, 0); },
           [] { qx::handles::Angle90Deg(0, 1); }, [] { qx::align::Turn180(); }}},
    {160, {[] { qx::sel::Nodes(0); }, [] { qx::sel::Nodes(1); }, [] { qx::sel::Nodes(2); }, nullptr}},
    {161, {[] { MeshAddMany(0); }, [] { MeshAddMany(0); }, [] { MeshAddMany(0); },
           [] { MeshAddMany(0); }}},
    {162, {[] { qx::dens::Mul(1, 1); }, [] { qx::dens::Mul(1, 0); }, [] { qx::dens::Mul(0, 1); },
           nullptr}},
    {163, {[] { qx::dens::Div(1, 1); }, [] { qx::dens::Div(1, 0); }, [] { qx::dens::Div(0, 1); },
           nullptr}},
    {164, {[] { AddRowFromPath(0, 0); }, [] { AddRowFromPath(1, 0); }, [] { AddRowFromPath(0, 1); },
           [] { AddRowFromPath(1, 1); }}},
    {165, {[] { AddZeroRow(); }, nullptr, [] { DelZeroRow(0); }, [] { DelZeroRow(1); }}},
    {166, {[] { qx::uv::ResetRelative(); }, [] { qx::uv::ResetRelative(); },
           [] { qx::uv::ResetLinear(); }, [] { qx::uv::ResetLinear(); }}},
    {167, {[] { qx::dir::Rotate(1); }, [] { qx::dir::Rotate(0); }, [] { qx::dir::Flip(I); },
           [] { qx::dir::Flip(J); }}},
    {168, {nullptr, nullptr, nullptr, nullptr}},
    {169, {[] { qx::debug::AlertUVs(); }, [] { qx::debug::AlertUVs(); },
           [] { qx::debug::AlertUVs(); }, [] { qx::debug::AlertUVs(); }}},
    {170, {[] { SewPathesNew(); }, [] { SewPathesNew(); }, [] { SewPathesNew(); },
           [] { SewPathesNew(); }}},
};

// Worked case: id 156 with Alt and Ctrl gives index 1 + 2 = 3, the cell calling qx::sel::Shift(0,
// -1). An unknown id, or a null cell such as 138 with Ctrl or any cell of 168, answers null.
Cell FindCell(int funcId, bool alt, bool ctrl) {
    for (const Row& row : kDispatch)
        if (row.funcId == funcId) return row.cell[(alt ? 1 : 0) + (ctrl ? 2 : 0)];
    return nullptr;
}

}  // namespace

// The flags are static members of CColorOpacity, written before the bracket opens and left as set
// when this returns.
ASErr RunQXFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity) {
    CColorOpacity::sm_bUseColor = useColor ? 1 : 0;
    CColorOpacity::sm_bUseOpacity = useOpacity ? 1 : 0;

    // A failed opening still raised the bracket count, so it is closed before the acquisition
    // error is returned.
    ASErr e = qx::s::AcquireSuites();
    if (e != kNoErr) {
        qx::s::ReleaseSuites();
        return e;
    }
    // The operations catch their own failures; anything that still escapes
    // must not pass through the panel window into the host.
    ASErr failed = kNoErr;
    // With no cell nothing runs, and the call answers only the release result.
    if (Cell cell = FindCell(funcId, alt, ctrl)) {
        // The depths are taken before the cell runs so that, if an exception escapes, CloseDown
        // works from the depths as they stood before the operation.
        const SBracketDepths depths = BracketDepthsNow();
        try {
            cell();
        } catch (...) {
            // Whatever type was thrown, the failure is reported as kCantHappenErr.
            failed = kCantHappenErr;
            depths.CloseDown();
        }
    }
    // A release error wins over the caught failure, which shows only when the bracket closed
    // cleanly.
    e = qx::s::ReleaseSuites();
    return e != kNoErr ? e : failed;
}

// Opens the shell's suites, through the unqualified AcquireSuites rather than the qx::s one, then
// pushes this plug-in's application context around the work. Each exit gives back what was opened,
// in reverse order.
ASErr BtnsRunQxFunc(int funcId, bool alt, bool ctrl, bool useColor, bool useOpacity) {
    ASErr e = AcquireSuites();
    if (e != kNoErr) {
        ReleaseSuites();
        return e;
    }
    // Filled by PushAppContext and handed back to PopAppContext.
    AIAppContextHandle context = nullptr;
    e = sAIAppContext->PushAppContext(gPluginRef, &context);
    if (e != kNoErr) {
        ReleaseSuites();
        return e;
    }
    // RunQXFunc's result is dropped; the caller sees only the context pop's error.
    RunQXFunc(funcId, alt, ctrl, useColor, useOpacity);
    e = sAIAppContext->PopAppContext(context);
    // The release result is ignored, so a failed release does not change what the caller sees.
    ReleaseSuites();
    return e;
}
