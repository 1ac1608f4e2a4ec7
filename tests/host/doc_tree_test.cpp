// The art tree through the Art suite: paint orders, reorder, duplicate,
// dispose, selection attributes, tree walks and bounds.
#include "doc_fixture.h"
#include "host/io/DocumentIO.h"

namespace {

using doctest::corner;
using doctest::P;

struct ArtTree : doctest::DocTest {};

TEST_F(ArtTree, FreshDocumentHasOneEmptyLayer) {
    // A new document holds exactly one empty layer named "Layer 1", and the Art suite reports it
    // as a layer group.
    ASSERT_EQ(qxh::document().layers.size(), 1u);
    EXPECT_EQ(layer()->name, "Layer 1");
    EXPECT_TRUE(layer()->children.empty());
    AIBoolean isLayer = 0;
    EXPECT_EQ(art->IsArtLayerGroup(layer(), &isLayer), kNoErr);
    EXPECT_EQ(isLayer, 1);
}

TEST_F(ArtTree, PaintOrders) {
    ArtObject* r = make(kPathArt, kPlaceAboveAll, nullptr, "R");
    ArtObject* g = make(kGroupArt, kPlaceAbove, r, "G");
    // childNames lists top to bottom: G placed above R reads "G R".
    EXPECT_EQ(doctest::childNames(layer()), "G R");

    // Inside a group as its bottom child: made one after another, creation order, the first on top.
    make(kPathArt, kPlaceInsideOnBottom, g, "a");
    make(kPathArt, kPlaceInsideOnBottom, g, "b");
    make(kPathArt, kPlaceInsideOnBottom, g, "c");
    EXPECT_EQ(doctest::childNames(g), "a b c");

    // X then Y directly above R: Y directly above R, X above Y.
    make(kPathArt, kPlaceAbove, r, "X");
    make(kPathArt, kPlaceAbove, r, "Y");
    EXPECT_EQ(doctest::childNames(layer()), "G X Y R");

    // Above all: on top of the first layer, whatever the reference.
    qxh::makeLayer("Layer 2");
    make(kPathArt, kPlaceAboveAll, nullptr, "top");
    EXPECT_EQ(doctest::childNames(layer()), "top G X Y R");
    EXPECT_TRUE(qxh::document().layers[1]->children.empty());
}

TEST_F(ArtTree, NewArtHasHostDefaults) {
    // New art is unselected, visible and pixel-perfect, with opacity 1, mode 0 and no segments.
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    EXPECT_FALSE(p->selected);
    EXPECT_FALSE(p->hidden);
    EXPECT_TRUE(p->pixelPerfect);
    EXPECT_EQ(blend->GetOpacity(p), 1);
    EXPECT_EQ(blend->GetBlendingMode(p), 0);
    ai::int16 n = -1;
    EXPECT_EQ(path->GetPathSegmentCount(p, &n), kNoErr);
    EXPECT_EQ(n, 0);
    ArtObject* m = make(kMeshArt, kPlaceAboveAll, nullptr, "m");
    EXPECT_EQ(m->mesh, nullptr);  // no grid until one is made
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    // Preset to p so that the null written for an empty group is seen.
    AIArtHandle child = p;
    EXPECT_EQ(art->GetArtFirstChild(g, &child), kNoErr);
    EXPECT_EQ(child, nullptr);
}

TEST_F(ArtTree, RefusedPlacementsChangeNothing) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    ArtObject* inner = make(kGroupArt, kPlaceInsideOnBottom, g, "inner");
    ArtObject* p = make(kPathArt, kPlaceInsideOnBottom, inner, "p");
    ArtObject* cp = make(kCompoundPathArt, kPlaceAboveAll, nullptr, "cp");
    const std::string before = doctest::dumpDocument();

    struct Case {
        const char* what;
        std::int16_t type, order;
        ArtObject* ref;
    };
    // Each case breaks one placement rule: an order other than the accepted ones, a missing
    // reference, above a layer, inside a path, a group inside a compound path, or type 5.
    const Case cases[] = {
        {"order 2", kPathArt, 2, g},
        {"order 3", kPathArt, 3, g},
        {"order 6", kPathArt, 6, nullptr},
        {"order 0", kPathArt, 0, g},
        {"above with no reference", kPathArt, kPlaceAbove, nullptr},
        {"inside with no reference", kPathArt, kPlaceInsideOnBottom, nullptr},
        {"above a layer", kPathArt, kPlaceAbove, layer()},
        {"inside a path", kPathArt, kPlaceInsideOnBottom, p},
        {"a group into a compound path", kGroupArt, kPlaceInsideOnBottom, cp},
        {"unknown type", 5, kPlaceAboveAll, nullptr},
    };
    for (const Case& c : cases) {
        // out is preset to p in every case and must come back untouched.
        AIArtHandle out = p;
        EXPECT_EQ(art->NewArt(c.type, c.order, c.ref, &out), kBadParameterErr) << c.what;
        EXPECT_EQ(out, p) << c.what;
    }
    // Reorder into its own subtree, or against itself.
    EXPECT_EQ(art->ReorderArt(g, kPlaceInsideOnBottom, inner), kBadParameterErr);
    EXPECT_EQ(art->ReorderArt(g, kPlaceAbove, p), kBadParameterErr);
    EXPECT_EQ(art->ReorderArt(g, kPlaceAbove, g), kBadParameterErr);
    EXPECT_EQ(art->ReorderArt(layer(), kPlaceAboveAll, nullptr), kBadParameterErr);
    EXPECT_EQ(art->DisposeArt(layer()), kBadParameterErr);
    EXPECT_EQ(doctest::dumpDocument(), before);
    // All of these are refusals, answered kBadParameterErr, not misuse.
    EXPECT_EQ(takeMisuse(), 0);  // refusals are not misuse
}

// The host never makes art that its file would refuse: new, moved or
// duplicated art whose level, or whose subtree's deepest level, would pass
// kMaxArtDepth (256, a layer's art at 1) is refused and changes nothing.
// The deepest level itself is taken.
TEST_F(ArtTree, ArtIsNeverPlacedPastTheDeepestLevel) {
    ArtObject* deepest = make(kGroupArt, kPlaceAboveAll, nullptr, "1");
    // deepest starts at level 1 and the loop adds levels 2 to 255, so it ends at level 255.
    for (int level = 2; level < qxh::kMaxArtDepth; ++level)
        deepest = make(kGroupArt, kPlaceInsideOnBottom, deepest, std::to_string(level).c_str());
    ArtObject* onTop = make(kGroupArt, kPlaceAboveAll, nullptr, "top");  // a group holding a path: two levels
    make(kPathArt, kPlaceInsideOnBottom, onTop, "p");
    // At level 255: a group under `deepest` is at 256, art inside it is not taken.
    ArtObject* last = make(kGroupArt, kPlaceInsideOnBottom, deepest, "256");
    const std::string before = doctest::dumpDocument();
    AIArtHandle out = nullptr;
    // Anything inside last would be at 257, whatever its type.
    for (std::int16_t type : {kPathArt, kGroupArt, kMeshArt})
        EXPECT_EQ(art->NewArt(type, kPlaceInsideOnBottom, last, &out), kBadParameterErr) << type;
    // Above last, onTop would be at 256 and its path at 257.
    EXPECT_EQ(art->ReorderArt(onTop, kPlaceAbove, last), kBadParameterErr);  // its path would be at 257
    EXPECT_EQ(art->DuplicateArt(onTop, kPlaceAbove, last, &out), kBadParameterErr);
    // Inside deepest's parent (level 254), onTop is at 255 and its path at the deepest level, 256,
    // which is taken; moving it back on top restores the dump taken before.
    EXPECT_EQ(art->ReorderArt(onTop, kPlaceInsideOnBottom, deepest->parent), kNoErr);  // its path at 256
    EXPECT_EQ(art->ReorderArt(onTop, kPlaceAboveAll, nullptr), kNoErr);
    EXPECT_EQ(doctest::dumpDocument(), before);
    // A copy above deepest is at 255 with its path at 256, so this one is taken.
    EXPECT_EQ(art->DuplicateArt(onTop, kPlaceAbove, deepest, &out), kNoErr);
    EXPECT_EQ(takeMisuse(), 0);
}

TEST_F(ArtTree, ReorderMovesTheWholeSubtree) {
    ArtObject* a = make(kGroupArt, kPlaceAboveAll, nullptr, "A");
    ArtObject* b = make(kGroupArt, kPlaceAbove, a, "B");
    make(kPathArt, kPlaceInsideOnBottom, a, "a1");
    ArtObject* a2 = make(kGroupArt, kPlaceInsideOnBottom, a, "a2");
    make(kPathArt, kPlaceInsideOnBottom, a2, "a2x");
    make(kPathArt, kPlaceInsideOnBottom, b, "b1");

    // All of A's subtree moves with it; A goes under b1 as B's bottom child.
    EXPECT_EQ(art->ReorderArt(a, kPlaceInsideOnBottom, b), kNoErr);
    EXPECT_EQ(doctest::childNames(layer()), "B");
    EXPECT_EQ(doctest::childNames(b), "b1 A");
    EXPECT_EQ(doctest::childNames(a), "a1 a2");
    EXPECT_EQ(doctest::childNames(a2), "a2x");
    AIArtHandle parent = nullptr;
    EXPECT_EQ(art->GetArtParent(a, &parent), kNoErr);
    EXPECT_EQ(parent, b);

    // Moving out the last child leaves the group in place, empty.
    EXPECT_EQ(art->ReorderArt(a2->children[0], kPlaceAbove, b), kNoErr);
    EXPECT_EQ(doctest::childNames(layer()), "a2x B");
    EXPECT_TRUE(a2->children.empty());
    EXPECT_TRUE(qxh::isLive(a2));
}

// Each art remembers where it stood for the next step of a walk; a tree
// changed between walks (art put above, moved, disposed of) still walks in
// its new order.
TEST_F(ArtTree, SiblingWalksFollowTheTreeAsItChanges) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    ArtObject* a = make(kPathArt, kPlaceInsideOnBottom, g, "a");
    make(kPathArt, kPlaceInsideOnBottom, g, "b");
    ArtObject* c = make(kPathArt, kPlaceInsideOnBottom, g, "c");
    const auto walk = [&] {
        std::string names;
        AIArtHandle h = nullptr;
        EXPECT_EQ(art->GetArtFirstChild(g, &h), kNoErr);
        // The guard caps the walk at 10 steps, so a loop among siblings fails the test instead of
        // hanging it.
        for (int guard = 0; h && guard < 10; ++guard) {
            names += names.empty() ? h->name : " " + h->name;
            EXPECT_EQ(art->GetArtSibling(h, &h), kNoErr);
        }
        return names;
    };
    EXPECT_EQ(walk(), "a b c");
    make(kPathArt, kPlaceAbove, a, "top");
    EXPECT_EQ(walk(), "top a b c");
    // A step from art in the middle after the change, without a walk first.
    AIArtHandle h = nullptr;
    // A single step from a in the middle, without a walk first, already sees the changed order.
    EXPECT_EQ(art->GetArtSibling(a, &h), kNoErr);
    EXPECT_EQ(h->name, "b");
    // c moves directly above a: top c a b; disposing of a then leaves c's sibling as b.
    EXPECT_EQ(art->ReorderArt(c, kPlaceAbove, a), kNoErr);
    EXPECT_EQ(walk(), "top c a b");
    EXPECT_EQ(art->DisposeArt(a), kNoErr);
    EXPECT_EQ(walk(), "top c b");
    EXPECT_EQ(art->GetArtSibling(c, &h), kNoErr);
    EXPECT_EQ(h->name, "b");
}

TEST_F(ArtTree, WalksAnswerNullAtTheEnds) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    ArtObject* x = make(kPathArt, kPlaceInsideOnBottom, g, "x");
    ArtObject* y = make(kPathArt, kPlaceInsideOnBottom, g, "y");
    AIArtHandle h = nullptr;
    EXPECT_EQ(art->GetArtFirstChild(g, &h), kNoErr);
    EXPECT_EQ(h, x);
    EXPECT_EQ(art->GetArtSibling(x, &h), kNoErr);
    EXPECT_EQ(h, y);
    // The last child's sibling, and a layer's parent, come back null.
    EXPECT_EQ(art->GetArtSibling(y, &h), kNoErr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(art->GetArtParent(g, &h), kNoErr);
    EXPECT_EQ(h, layer());
    EXPECT_EQ(art->GetArtParent(layer(), &h), kNoErr);
    EXPECT_EQ(h, nullptr);
    AIBoolean isLayer = 1;
    EXPECT_EQ(art->IsArtLayerGroup(g, &isLayer), kNoErr);
    EXPECT_EQ(isLayer, 0);
    ai::int16 type = 0;
    EXPECT_EQ(art->GetArtType(g, &type), kNoErr);
    EXPECT_EQ(type, kGroupArt);
}

TEST_F(ArtTree, DuplicateIsDeepIndependentAndUnselected) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    // The original's children are p, r and inner from top to bottom; each carries settings unlike
    // a new art's defaults, so a copy that fell back to defaults would be caught.
    ArtObject* p = makePath(kPlaceInsideOnBottom, g, "p", {corner(0, 0), corner(5, 0), corner(5, 5)}, true);
    p->hidden = true;
    p->pixelPerfect = false;
    p->opacity = 0.5;
    p->blendMode = 3;
    p->graphicStyle = "[QX][Node]";
    p->style.fillColor = qxh::Color{kHostThreeColor, {0.1, 0.2, 0.3, 0}};
    ArtObject* r = make(kRasterArt, kPlaceInsideOnBottom, g, "r");
    r->image.width = 2;
    r->image.height = 1;
    r->image.pixels = {1, 2, 3, 4, 5, 6};
    r->image.matrix.tx = 7;
    ArtObject* inner = make(kGroupArt, kPlaceInsideOnBottom, g, "inner");
    make(kPlacedArt, kPlaceInsideOnBottom, inner, "pl")->placedKind = 2;
    qxh::setSelected(g, true);

    AIArtHandle copy = nullptr;
    // The copy goes directly above g, becoming the layer's first child.
    ASSERT_EQ(art->DuplicateArt(g, kPlaceAbove, g, &copy), kNoErr);
    EXPECT_EQ(doctest::childNames(layer()), "G G");
    EXPECT_EQ(layer()->children[0], copy);

    // Everything but the selection is the same.
    qxh::setSelected(g, false);
    std::ostringstream o1, o2;
    doctest::dumpArt(o1, g, 0);
    doctest::dumpArt(o2, copy, 0);
    EXPECT_EQ(o2.str(), o1.str());
    // The copy's second child is the raster; its image, pixels and matrix included, must equal
    // r's.
    EXPECT_EQ(copy->children[1]->image, r->image);

    // Independent: no handle is shared, and changing the original leaves the copy.
    std::vector<const ArtObject*> originals, copies;
    qxh::forEachArtIn(g, [&](ArtObject* a) { originals.push_back(a); });
    qxh::forEachArtIn(copy, [&](ArtObject* a) { copies.push_back(a); });
    ASSERT_EQ(originals.size(), copies.size());
    // No node of the copy is also a node of the original.
    for (const ArtObject* c : copies)
        EXPECT_EQ(std::find(originals.begin(), originals.end(), c), originals.end());
    AIPathSegment moved = corner(9, 9);
    EXPECT_EQ(path->SetPathSegments(p, 0, 1, &moved), kNoErr);
    // Moving the original's first anchor to (9,9) leaves the copy's at (0,0).
    EXPECT_EQ(copy->children[0]->segments[0].p, (qxh::Pt{0, 0}));
}

TEST_F(ArtTree, DuplicateComesOutUnselected) {
    ArtObject* p = makePath(kPlaceAboveAll, nullptr, "p", {corner(0, 0), corner(1, 1)});
    ASSERT_EQ(art->SetArtUserAttr(p, kArtSelected, kArtSelected), kNoErr);
    AIArtHandle copy = nullptr;
    // Inside on the bottom of the layer, the copy lands under p at index 1.
    ASSERT_EQ(art->DuplicateArt(p, kPlaceInsideOnBottom, layer(), &copy), kNoErr);
    EXPECT_EQ(doctest::childNames(layer()), "p p");
    EXPECT_EQ(layer()->children[1], copy);
    ai::int32 attr = -1;
    EXPECT_EQ(art->GetArtUserAttr(copy, kArtSelected, &attr), kNoErr);
    EXPECT_EQ(attr, 0);
    // Neither the copy nor any of its anchors is selected.
    for (ai::int16 k = 0; k < 2; ++k) {
        ai::int16 sel = -1;
        EXPECT_EQ(path->GetPathSegmentSelected(copy, k, &sel), kNoErr);
        EXPECT_EQ(sel, 0);
    }
}

TEST_F(ArtTree, DisposeTakesTheSubtreeAndLaterUseIsMisuse) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    ArtObject* p = make(kPathArt, kPlaceInsideOnBottom, g, "p");
    ArtObject* keep = make(kPathArt, kPlaceAboveAll, nullptr, "keep");
    // The key object lies inside g, so disposing of g also clears the key.
    qxh::document().keyArt = p;
    EXPECT_EQ(art->DisposeArt(g), kNoErr);
    EXPECT_EQ(doctest::childNames(layer()), "keep");
    EXPECT_FALSE(qxh::isLive(g));
    EXPECT_FALSE(qxh::isLive(p));
    EXPECT_TRUE(qxh::isLive(keep));
    AIArtHandle key = keep;
    EXPECT_EQ(art->GetKeyArt(&key), kNoErr);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(qxh::dumpDocument().find("\nkey none\n"), std::string::npos)
        << "disposing of the key object leaves no key";

    // Each of the seven calls below uses a disposed handle, p or g, as the art or the reference;
    // each answers kCantHappenErr or, for GetOpacity, 0, writes nothing, and counts as one misuse.
    const std::string before = doctest::dumpDocument();
    ai::int16 type = 0;
    AIArtHandle out = keep;
    EXPECT_EQ(art->GetArtType(p, &type), kCantHappenErr);
    EXPECT_EQ(art->DisposeArt(g), kCantHappenErr);
    EXPECT_EQ(art->NewArt(kPathArt, kPlaceAbove, p, &out), kCantHappenErr);
    EXPECT_EQ(art->DuplicateArt(p, kPlaceAboveAll, nullptr, &out), kCantHappenErr);
    EXPECT_EQ(art->ReorderArt(keep, kPlaceInsideOnBottom, g), kCantHappenErr);
    EXPECT_EQ(path->GetPathSegmentCount(p, &type), kCantHappenErr);
    EXPECT_EQ(blend->GetOpacity(p), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(out, keep);
    EXPECT_EQ(doctest::dumpDocument(), before);
    EXPECT_EQ(takeMisuse(), 7);

    // A handle the host never made is misuse too; null is a plain refusal.
    ArtObject stranger;
    EXPECT_EQ(art->GetArtType(&stranger, &type), kCantHappenErr);
    EXPECT_EQ(takeMisuse(), 1);
    EXPECT_EQ(art->GetArtType(nullptr, &type), kBadParameterErr);
    EXPECT_EQ(takeMisuse(), 0);
}

TEST_F(ArtTree, KeyArt) {
    // Preset to the layer so that the null written when there is no key is seen.
    AIArtHandle key = layer();
    EXPECT_EQ(art->GetKeyArt(&key), kNoErr);
    EXPECT_EQ(key, nullptr);
    ArtObject* m = make(kMeshArt, kPlaceAboveAll, nullptr, "m");
    qxh::document().keyArt = m;
    EXPECT_EQ(art->GetKeyArt(&key), kNoErr);
    EXPECT_EQ(key, m);
    EXPECT_NE(qxh::dumpDocument().find("\nkey /0/0\n"), std::string::npos);
    // Disposing of the key object leaves no key, both for GetKeyArt and in the dump.
    EXPECT_EQ(art->DisposeArt(m), kNoErr);
    EXPECT_EQ(art->GetKeyArt(&key), kNoErr);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(qxh::dumpDocument().find("\nkey none\n"), std::string::npos)
        << "disposing of the key object leaves no key";
}

TEST_F(ArtTree, GroupSelectionFollowsItsLeaves) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    ArtObject* p1 = makePath(kPlaceInsideOnBottom, g, "p1", {corner(0, 0), corner(1, 0)});
    ArtObject* s = make(kGroupArt, kPlaceInsideOnBottom, g, "S");
    ArtObject* p2 = makePath(kPlaceInsideOnBottom, s, "p2", {corner(0, 0)});
    ArtObject* empty = make(kGroupArt, kPlaceInsideOnBottom, g, "E");
    ArtObject* onlyEmpty = make(kGroupArt, kPlaceAboveAll, nullptr, "OE");
    make(kGroupArt, kPlaceInsideOnBottom, onlyEmpty, "E2");

    auto selected = [&](ArtObject* a) {
        ai::int32 attr = -1;
        // Both bits are asked for, so one result shows the selection and the hidden state
        // together.
        EXPECT_EQ(art->GetArtUserAttr(a, kArtSelected | kArtHidden, &attr), kNoErr);
        return attr;
    };
    // Selecting a group selects every leaf under it, nested groups and anchors included; an empty
    // group has no leaf and reads 0.
    EXPECT_EQ(art->SetArtUserAttr(g, kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(selected(g), kArtSelected);
    EXPECT_EQ(selected(s), kArtSelected);
    EXPECT_EQ(selected(p1), kArtSelected);
    EXPECT_EQ(selected(empty), 0);  // no leaf
    ai::int16 anchor = 0;
    EXPECT_EQ(path->GetPathSegmentSelected(p1, 1, &anchor), kNoErr);
    EXPECT_EQ(anchor, 1);

    // Deselecting one leaf, p2, makes its group S and the outer G read unselected, while p1 stays
    // selected.
    EXPECT_EQ(art->SetArtUserAttr(p2, kArtSelected, 0), kNoErr);
    EXPECT_EQ(selected(g), 0);
    EXPECT_EQ(selected(s), 0);
    EXPECT_EQ(selected(p1), kArtSelected);
    EXPECT_EQ(path->GetPathSegmentSelected(p2, 0, &anchor), kNoErr);
    EXPECT_EQ(anchor, 0);

    // A group whose only child is an empty group has no leaf to select, so it still reads 0.
    EXPECT_EQ(art->SetArtUserAttr(onlyEmpty, kArtSelected, kArtSelected), kNoErr);
    EXPECT_EQ(selected(onlyEmpty), 0);

    // Hiding leaves the selection alone; unknown attribute bits are refused.
    EXPECT_EQ(art->SetArtUserAttr(p1, kArtHidden, kArtHidden), kNoErr);
    EXPECT_EQ(selected(p1), kArtSelected | kArtHidden);
    // Attribute bit 2 is unknown and refused; deselecting g then clears p1's selection but not its
    // hidden bit.
    EXPECT_EQ(art->SetArtUserAttr(p1, 2, 2), kBadParameterErr);
    EXPECT_EQ(art->SetArtUserAttr(g, kArtSelected, 0), kNoErr);
    EXPECT_EQ(selected(p1), kArtHidden);
}

// The dump's `selected` of a layer, group or compound path is what the Art
// suite answers for it, not the flag it was last given: a group whose leaves
// are selected one by one reads selected only once the last one is.
TEST_F(ArtTree, TheDumpShowsTheSelectionTheSuitesAnswer) {
    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "G");
    ArtObject* p1 = makePath(kPlaceInsideOnBottom, g, "p1", {corner(0, 0), corner(1, 0)});
    ArtObject* cp = make(kCompoundPathArt, kPlaceInsideOnBottom, g, "CP");
    ArtObject* c1 = makePath(kPlaceInsideOnBottom, cp, "c1", {corner(0, 0), corner(0, 1)});
    ArtObject* c2 = makePath(kPlaceInsideOnBottom, cp, "c2", {corner(1, 1), corner(2, 1)});
    // The stored flags say the opposite of the leaves: only the suites' rule may show.
    g->selected = true;
    cp->selected = true;
    layer()->selected = true;

    // The header line's `selected` word of the art named `name`.
    auto dumped = [](const std::string& kind, const std::string& name) {
        // Takes the digit right after "selected " in the art's header line, or -1 if no such line
        // exists.
        const std::string dump = qxh::dumpDocument(), head = kind + " \"" + name + "\" selected ";
        const size_t at = dump.find(head);
        if (at == std::string::npos) return -1;
        return dump[at + head.size()] - '0';
    };
    auto answered = [&](ArtObject* a) {
        ai::int32 attr = -1;
        EXPECT_EQ(art->GetArtUserAttr(a, kArtSelected, &attr), kNoErr);
        return attr == kArtSelected ? 1 : 0;
    };
    auto expectAgree = [&](int groupSelected, int compoundSelected) {
        EXPECT_EQ(answered(g), groupSelected);
        EXPECT_EQ(answered(cp), compoundSelected);
        EXPECT_EQ(dumped("group", "G"), groupSelected) << "the group's dump line";
        EXPECT_EQ(dumped("compoundPath", "CP"), compoundSelected) << "the compound path's dump line";
        EXPECT_EQ(dumped("layer", layer()->name), answered(layer())) << "the layer's dump line";
    };
    expectAgree(0, 0);
    // G's leaves are p1, c1 and c2, and CP's are c1 and c2, so both read selected only once c2,
    // the last leaf, is.
    for (ArtObject* leaf : {p1, c1, c2}) {
        SCOPED_TRACE(leaf->name);
        EXPECT_EQ(art->SetArtUserAttr(leaf, kArtSelected, kArtSelected), kNoErr);
        expectAgree(leaf == c2 ? 1 : 0, leaf == c2 ? 1 : 0);
    }
    // The layer's only child, G, is now fully selected, so the layer reads selected as well.
    EXPECT_EQ(dumped("layer", layer()->name), 1);
    // Clearing the stored flags changes neither the answers nor the dump.
    g->selected = false;
    cp->selected = false;
    expectAgree(1, 1);
}

TEST_F(ArtTree, PixelPerfectFlag) {
    ArtObject* p = make(kPathArt, kPlaceAboveAll, nullptr, "p");
    EXPECT_EQ(art->SetArtPixelPerfect(p, 0), kNoErr);
    EXPECT_FALSE(p->pixelPerfect);
    EXPECT_EQ(art->SetArtPixelPerfect(p, 1), kNoErr);
    EXPECT_TRUE(p->pixelPerfect);
}

// ---- bounds ----------------------------------------------------------------
struct Bounds : doctest::DocTest {
    AIRealRect bounds(ArtObject* a) {
        // Preset to -1 so that any field left unwritten shows.
        AIRealRect r{-1, -1, -1, -1};
        EXPECT_EQ(art->GetArtBounds(a, &r), kNoErr);
        return r;
    }
};

// Arguments are left, top, right and bottom, with y growing upwards, so top is at least bottom;
// each edge is allowed an error of 1e-5.
void expectRect(const AIRealRect& r, double l, double t, double rt, double b) {
    const double eps = 1e-5;
    EXPECT_NEAR(r.left, l, eps);
    EXPECT_NEAR(r.top, t, eps);
    EXPECT_NEAR(r.right, rt, eps);
    EXPECT_NEAR(r.bottom, b, eps);
}

TEST_F(Bounds, CurvesUseTheirExtremaNotTheirControls) {
    // Anchors (0,0) and (10,0) with controls straight up at height 10: the
    // curve peaks at 7.5. The closing piece dips to -7.5 when closed.
    AIPathSegment a{P(0, 0), P(0, -10), P(0, 10), 0};
    AIPathSegment b{P(10, 0), P(10, 10), P(10, -10), 0};
    ArtObject* arc = makePath(kPlaceAboveAll, nullptr, "arc", {a, b});
    // The piece's height is 30t(1-t), which peaks at t = 0.5 at 7.5; the closing piece's controls
    // point down, so closing the path adds -7.5.
    expectRect(bounds(arc), 0, 7.5, 10, 0);
    EXPECT_EQ(path->SetPathClosed(arc, 1), kNoErr);
    expectRect(bounds(arc), 0, 7.5, 10, -7.5);

    // A sideways bulge: x reaches -6 between anchors (0,0) and (0,10).
    AIPathSegment c{P(0, 0), P(0, 0), P(-8, 0), 0};
    AIPathSegment d{P(0, 10), P(-8, 10), P(0, 10), 0};
    ArtObject* bulge = makePath(kPlaceAboveAll, nullptr, "bulge", {c, d});
    // The horizontal position is -24t(1-t), which reaches -6 at t = 0.5.
    expectRect(bounds(bulge), -6, 10, 0, 0);

    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    EXPECT_EQ(art->ReorderArt(arc, kPlaceInsideOnBottom, g), kNoErr);
    EXPECT_EQ(art->ReorderArt(bulge, kPlaceInsideOnBottom, g), kNoErr);
    make(kGroupArt, kPlaceInsideOnBottom, g, "empty");  // adds nothing
    // The group's bounds are the union of its paths' bounds; the empty group adds nothing.
    expectRect(bounds(g), -6, 10, 10, -7.5);
}

TEST_F(Bounds, ImagesAndEmptyArt) {
    ArtObject* r = make(kRasterArt, kPlaceAboveAll, nullptr, "r");
    r->image.width = 4;
    r->image.height = 2;
    r->image.matrix = qxh::Matrix{1, 0, 0, 1, 10, 20};  // image y = -row grows downwards
    // A 4 by 2 image translated by (10,20) spans 10..14 across, and rows go down from 20 to 18.
    expectRect(bounds(r), 10, 20, 14, 18);

    ArtObject* g = make(kGroupArt, kPlaceAboveAll, nullptr, "g");
    // A group with no children and a mesh with no grid both give a zero rect; a single-anchor path
    // gives a rect collapsed onto its point.
    expectRect(bounds(g), 0, 0, 0, 0);
    ArtObject* single = makePath(kPlaceAboveAll, nullptr, "dot", {corner(3, 4)});
    expectRect(bounds(single), 3, 4, 3, 4);
    ArtObject* m = make(kMeshArt, kPlaceAboveAll, nullptr, "m");  // no grid yet
    expectRect(bounds(m), 0, 0, 0, 0);
}

}  // namespace
