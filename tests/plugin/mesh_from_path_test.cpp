// A one-cell mesh on the sharpest selected anchors of each selected path.
#include "PathsFixture.h"
#include "construct/MeshFromPath.h"

namespace qxt {
namespace {

typedef std::vector<std::pair<double, double>> Pts;

class MeshFromPathTest : public PathsTest {
protected:
    static std::string Closed(const std::string& id, const std::vector<PathAnchor>& anchors,
                              const std::string& extra = "") {
        return PathOf(id, anchors, R"(, "closed": true)" + extra);
    }
    // Corners in path order: (0,0), (0,1), (1,1), (1,0).
    Pts Corners(ArtObject* mesh) {
        return {NodePoint(mesh, 0, 0), NodePoint(mesh, 0, 1), NodePoint(mesh, 1, 1), NodePoint(mesh, 1, 0)};
    }
    ArtObject* Made() {
        const auto meshes = Meshes();
        EXPECT_EQ(meshes.size(), 1u);
        return meshes.size() == 1 ? meshes[0] : nullptr;
    }
};

// Every modifier cell of the button makes the same cell; the path goes.
TEST_F(MeshFromPathTest, ARectangleStartsAtItsSecondAnchor) {
    for (int combination = 0; combination < 4; ++combination) {
        SCOPED_TRACE(combination);
        StartSession();
        Load(Closed("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
        ArtObject* path = Art("r");
        Click(141, combination);
        ExpectClean();
        EXPECT_FALSE(qxh::isLive(path));
        ArtObject* mesh = Made();
        ASSERT_TRUE(mesh);
        ExpectSound(mesh);
        ExpectNear(Corners(mesh), {{10, 0}, {10, 5}, {0, 5}, {0, 0}});
        EXPECT_TRUE(qxh::isSelected(mesh));
        // Retracted handles became thirds; no knots.
        EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).kinds, "NN");
        ExpectNear(ReadLine(mesh, 0, 0, kAIMeshJAxis).points, {{10, 0}, {10, 5.0 / 3}, {10, 10.0 / 3}, {10, 5}});
    }
}

// A square with four cusps at its corners and a smooth point with real
// handles half-way along each side, bulging outwards.
const std::vector<PathAnchor> kEight = {
    {0, 0},
    {5, -1, true, std::make_pair(3.0, -1.0), std::make_pair(7.0, -1.0)},
    {10, 0},
    {11, 5, true, std::make_pair(11.0, 3.0), std::make_pair(11.0, 7.0)},
    {10, 10},
    {5, 11, true, std::make_pair(7.0, 11.0), std::make_pair(3.0, 11.0)},
    {0, 10},
    {-1, 5, true, std::make_pair(-1.0, 7.0), std::make_pair(-1.0, 3.0)},
};

TEST_F(MeshFromPathTest, CuspsBecomeCornersAndSmoothPointsKnotsOnAnOutlineThatFollowsThePath) {
    Load(Closed("p", kEight));
    EXPECT_EQ(MakeMeshFromPath(0), 0);
    ExpectClean();
    ArtObject* mesh = Made();
    ASSERT_TRUE(mesh);
    ExpectSound(mesh);
    ExpectNear(Corners(mesh), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Every point of every side is the path's own.
    struct Side {
        ai::int32 i, j;
        AIMeshAxis axis;
        Pts points;
    } sides[] = {
        {0, 0, kAIMeshJAxis, {{0, 0}, {0, 0}, {3, -1}, {5, -1}, {7, -1}, {10, 0}, {10, 0}}},
        {0, 1, kAIMeshIAxis, {{10, 0}, {10, 0}, {11, 3}, {11, 5}, {11, 7}, {10, 10}, {10, 10}}},
        {1, 0, kAIMeshJAxis, {{0, 10}, {0, 10}, {3, 11}, {5, 11}, {7, 11}, {10, 10}, {10, 10}}},
        {0, 0, kAIMeshIAxis, {{0, 0}, {0, 0}, {-1, 3}, {-1, 5}, {-1, 7}, {0, 10}, {0, 10}}},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(testing::Message() << s.i << "," << s.j << " " << s.axis);
        const LineRead l = ReadLine(mesh, s.i, s.j, s.axis);
        EXPECT_EQ(l.kinds, "NKN");
        ExpectNear(l.points, s.points);
    }
}

TEST_F(MeshFromPathTest, TheSelectedAnchorsDecideTheCorners) {
    // Only the four smooth points selected: they become the corners and the
    // cusps knots.
    std::vector<PathAnchor> anchors = kEight;
    for (size_t k = 0; k < anchors.size(); k += 2) anchors[k].selected = false;
    Load(Closed("p", anchors));
    EXPECT_EQ(MakeMeshFromPath(0), 0);
    ArtObject* mesh = Made();
    ASSERT_TRUE(mesh);
    ExpectNear(Corners(mesh), {{5, -1}, {11, 5}, {5, 11}, {-1, 5}});
    EXPECT_EQ(ReadLine(mesh, 0, 0, kAIMeshJAxis).kinds, "NKN");
    EXPECT_EQ(ReadLine(mesh, 1, 0, kAIMeshJAxis).kinds, "NKN");

    // Three selected anchors: the path stays and no mesh is made.
    for (size_t k = 0; k < anchors.size(); ++k) anchors[k].selected = k == 1 || k == 3 || k == 5;
    StartSession();
    Load(Closed("p", anchors));
    ExpectUnchangedBy([&] { EXPECT_EQ(MakeMeshFromPath(0), 1); });
}

// Five anchors, every handle drawn but Y's in-handle: the corners are the
// four sharpest, so the one left out is the smoothest. Y's in-direction is
// taken from A3's out-handle; A0 and A1 are right angles.
std::vector<PathAnchor> FiveWithY(std::pair<double, double> a2Out, std::pair<double, double> a3Out) {
    return {
        {0, 0, true, std::make_pair(0.0, 1.0), std::make_pair(1.0, 0.0)},    // A0
        {10, 0, true, std::make_pair(9.0, 0.0), std::make_pair(10.0, 1.0)},  // A1
        {10, 10, true, std::make_pair(10.0, 9.0), a2Out},                    // A2
        {0, 10, true, std::make_pair(-1.0, 9.0), a3Out},                     // A3
        {-2, 5, true, std::nullopt, std::make_pair(-3.0, 5.0)},              // Y, in-handle retracted
    };
}

TEST_F(MeshFromPathTest, TheSharpestAnchorsBecomeTheCorners) {
    const struct {
        const char* what;
        std::vector<PathAnchor> anchors;
        Pts corners;
    } cases[] = {
        // A3's out-handle lies straight on from Y's out-handle: Y is a cusp
        // and A2 the smoothest. A direction taken from Y's own anchor or
        // from A3's would leave Y out.
        {"a retracted in-handle takes the previous anchor's out-handle",
         FiveWithY({11, 10.25}, {-4, 5}), {{0, 0}, {10, 0}, {0, 10}, {-2, 5}}},
        // The same cusp, but A3's out-handle 0.05 from Y: a direction that
        // short tells nothing, and Y scores as a smooth point.
        {"a direction shorter than 0.1 scores as smooth", FiveWithY({11, 10.25}, {-2.05, 5}),
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        // A2 sharper than a right angle: A0 and A1 tie for the last corner,
        // and the lower index wins.
        {"equally sharp anchors: the lowest index", FiveWithY({11, 9.5}, {-4, 5}),
         {{0, 0}, {10, 10}, {0, 10}, {-2, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartSession();
        Load(Closed("p", c.anchors));
        MakeMeshFromPath(0);
        ExpectClean();
        ArtObject* mesh = Made();
        ASSERT_TRUE(mesh);
        ExpectNear(Corners(mesh), c.corners);
    }
}

TEST_F(MeshFromPathTest, ColourAndOpacityFollowTheModifierAndTheCheckBoxes) {
    const std::string paint =
        R"(, "opacity": 0.5, "blendMode": 3, "style": {"fill": true, "fillColor": {"kind": "rgb", "values": [0, 1, 0]}, "stroke": true, "strokeColor": {"kind": "gray", "values": [1]}})";
    const std::string green = LookText(Rgb(0, 1, 0), 1), greenHalf = LookText(Rgb(0, 1, 0), AIReal(0.5));
    struct Case {
        int combination, color, opacity;
        std::string look;
        double meshOpacity;
    } cases[] = {
        {0, 1, 1, green, 0.5},          {0, 1, 0, green, 0.5},          {0, 0, 1, Grey08Look(1), 0.5},
        {1, 1, 1, greenHalf, 1},        {1, 1, 0, green, 1},            {1, 0, 1, Grey08Look(0.5), 1},
        {2, 1, 1, green, 0.5},          {3, 0, 0, Grey08Look(1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.combination << c.color << c.opacity);
        StartSession();
        Load(Closed("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, paint));
        CColorOpacity::sm_bUseColor = c.color;
        CColorOpacity::sm_bUseOpacity = c.opacity;
        EXPECT_EQ(MakeMeshFromPath(c.combination & 1), 0);
        EXPECT_EQ(CColorOpacity::sm_bUseColor, c.color);
        ArtObject* mesh = Made();
        ASSERT_TRUE(mesh);
        for (ai::int32 i = 0; i <= 1; ++i)
            for (ai::int32 j = 0; j <= 1; ++j) EXPECT_EQ(NodeLook(mesh, i, j), c.look);
        EXPECT_NEAR(mesh->opacity, c.meshOpacity, 1e-6);
        EXPECT_EQ(mesh->blendMode, 3);
    }
    // No paint at all gives the grey as well.
    StartSession();
    Load(Closed("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, R"(, "style": {"fill": false, "stroke": false})"));
    EXPECT_EQ(MakeMeshFromPath(1), 0);
    ASSERT_TRUE(Made());
    EXPECT_EQ(NodeLook(Made(), 0, 0), Grey08Look(1));
}

TEST_F(MeshFromPathTest, AMemberOfACompoundPathGoesAloneAndTheMeshSitsAboveTheCompoundPath) {
    Load(R"({"type": "compoundPath", "id": "c", "children": [)" +
         Closed("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}) + R"(, {"type": "path", "id": "o", "segments": [{"p": [2, 2]}, {"p": [3, 2]}, {"p": [3, 3]}]}]})");
    EXPECT_EQ(MakeMeshFromPath(0), 0);
    ExpectClean();
    const auto layer = LayerArt();
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(layer[0]->type, kMeshArt);
    EXPECT_EQ(layer[1], Art("c"));
    ASSERT_EQ(Art("c")->children.size(), 1u);
    EXPECT_EQ(Art("c")->children[0], Art("o"));
}

TEST_F(MeshFromPathTest, EachPathIsHandledOnItsOwn) {
    Load(Closed("a", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}) + ", " + Closed("b", {{20, 0}, {30, 0}, {25, 5}}) + ", " +
         Closed("c", {{40, 0}, {50, 0}, {50, 5}, {40, 5}}));
    EXPECT_EQ(MakeMeshFromPath(0), 0);
    EXPECT_EQ(Meshes().size(), 2u);
    EXPECT_EQ(PathArts().size(), 1u);
    EXPECT_TRUE(Art("b"));
}

// The worker on its own: the mesh stands selected directly above the path,
// which it leaves for the caller to dispose of; a path that does not
// qualify is left as it was, with no mesh.
TEST_F(MeshFromPathTest, TheWorkerMakesTheMeshAboveThePathAndLeavesThePath) {
    Load(Closed("r", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}));
    ArtObject* path = Art("r");
    EXPECT_EQ(_MakeMeshFromPath(&path, 0), 0);
    ExpectClean();
    EXPECT_TRUE(qxh::isLive(path));
    ArtObject* mesh = Made();
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(qxh::isSelected(mesh));
    ASSERT_EQ(LayerArt().size(), 2u);
    EXPECT_EQ(LayerArt()[0], mesh);
    EXPECT_EQ(LayerArt()[1], path);
    ExpectNear(Corners(mesh), {{10, 0}, {10, 5}, {0, 5}, {0, 0}});

    StartSession();
    Load(Closed("r", {{0, 0}, {10, 0, false}, {10, 5}, {0, 5}}));
    path = Art("r");
    ExpectUnchangedBy([&] { EXPECT_EQ(_MakeMeshFromPath(&path, 1), 1); });
}

TEST_F(MeshFromPathTest, EveryFailureLeavesThePathAndNothingElse) {
    WholeOrNothingSweep([&] { Load(Closed("p", kEight, R"(, "opacity": 0.5)")); }, [&] { MakeMeshFromPath(1); });
}

}  // namespace
}  // namespace qxt
