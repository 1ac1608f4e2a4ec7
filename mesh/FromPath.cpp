/*
 * Turns a path's paint, opacity and segments into what a mesh built from it needs, and picks the
 * art the mesh goes above. Every host query goes through Check, so a failed call ends the
 * operation by throwing the host's code.
 */
#include "FromPath.h"

#include "MeshLine.h"

using namespace qx::s;

HostColor ZF_DefaultNodeColor() {
    const AIReal grey = AIReal(0.800000011920929);
    return HostColor{kHostThreeColor, {grey, grey, grey, 0}};
}

HostColor ZF_PathNodeColor(ArtObject* path, int strokeFirst) {
    // With colour off the path's style is never read, so a style read can't fail on this path.
    if (!CColorOpacity::sm_bUseColor) return ZF_DefaultNodeColor();
    // Zeroed first, so a style the host leaves unfilled reads as neither stroked nor filled and
    // falls to the default.
    HostPathStyle style{};
    Check(sPathStyle->GetPathStyle(path, &style));
    const HostColor* chosen = nullptr;
    if (strokeFirst)
        chosen = style.strokePaint ? &style.strokeColor : style.fillPaint ? &style.fillColor : nullptr;
    else
        chosen = style.fillPaint ? &style.fillColor : style.strokePaint ? &style.strokeColor : nullptr;
    // Nodes hold grey, four-colour and three-colour only.
    if (!chosen || (chosen->kind != kHostGrayColor && chosen->kind != kHostFourColor &&
                    chosen->kind != kHostThreeColor))
        return ZF_DefaultNodeColor();
    return *chosen;
}

CColorOpacity ZF_PathNodeRecord(ArtObject* path, int strokeFirst) {
    CColorOpacity record;
    record.color = ZF_PathNodeColor(path, strokeFirst);
    record.opacity = sBlendStyle->GetOpacity(path);
    return record;
}

void ZF_WriteNodeRecord(ArtObject* mesh, ai::int32 i, ai::int32 j, const CColorOpacity& record) {
    // Holds the colour flag at 1 until return, also when a Check throws, and then puts back what
    // it found.
    CFlagScope color(CColorOpacity::sm_bUseColor, 1);
    CVertexHold node;
    Check(sMesh->GetNode(mesh, i, j, &node.v));
    Check(sMeshVertexIterator->SetColor(node.v, &record.color));
    // Opacity follows the flags. For example, with sm_bUseOpacity 0 and sm_bUseAll 0 only the
    // colour reaches the node.
    if (CColorOpacity::sm_bUseOpacity || CColorOpacity::sm_bUseAll)
        Check(sMeshVertexIterator->SetOpacity(node.v, record.opacity));
}

std::vector<AIPathSegment> ZF_ReadPathSegments(ArtObject* path, int least) {
    ai::int16 n = 0;
    Check(sPath->GetPathSegmentCount(path, &n));
    // The n < 1 test refuses an empty path even when least is 0 or below. For example, least 0
    // with 0 segments still throws.
    if (n < least || n < 1) throw ASErr(kBadParameterErr);
    std::vector<AIPathSegment> segments(static_cast<size_t>(n));
    Check(sPath->GetPathSegments(path, 0, n, segments.data()));
    return segments;
}

ArtObject* ZF_MeshPlaceReference(ArtObject* path) {
    ArtObject* parent = nullptr;
    Check(sArt->GetArtParent(path, &parent));
    // A path with no parent is its own reference.
    if (!parent) return path;
    ai::int16 type = 0;
    Check(sArt->GetArtType(parent, &type));
    // A path inside a compound path answers the compound path. Any other parent, such as a group,
    // leaves the path itself.
    return type == kCompoundPathArt ? parent : path;
}
