// What the document-side tests share: a fresh host session with the
// operations' suites at hand, small builders and a canonical dump of the tree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "host/document/Document.h"
#include "host/HostCore.h"
#include "sdk/DocSuites.h"

namespace doctest {

// The table of a suite as the session offers it (one version per name).
template <class S>
const S* offered(const char* name) {
    for (const auto& s : qxh::offeredSuites())
        if (s.name == name) return static_cast<const S*>(s.table);
    return nullptr;
}

inline AIRealPoint P(double h, double v) { return AIRealPoint{qxh::toReal(h), qxh::toReal(v)}; }

// An anchor with both controls on it.
inline AIPathSegment corner(double h, double v) {
    AIPathSegment s{P(h, v), P(h, v), P(h, v), 1};
    return s;
}

// One line per art in pre-order, indented by depth: everything a suite can
// change, so that "nothing changed" is a string comparison.
inline void dumpArt(std::ostringstream& o, const ArtObject* a, int depth) {
    o << std::string(size_t(depth) * 2, ' ') << a->type << " '" << a->name << "'"
      << (a->isLayer ? " layer" : "") << (a->selected ? " sel" : "") << (a->hidden ? " hid" : "")
      << (a->pixelPerfect ? " pp" : "") << " op=" << a->opacity << " bm=" << a->blendMode << " gs='"
      << a->graphicStyle << "'";
    if (a->type == kPathArt || a->type == kRasterArt) {
        const auto& s = a->style;
        o << " fill=" << s.fill << "/" << s.fillColor.kind << ":" << s.fillColor.c[0] << " stroke=" << s.stroke
          << "/" << s.strokeColor.kind << ":" << s.strokeColor.c[0] << " w=" << s.strokeWidth
          << " cap=" << s.lineCap;
    }
    if (a->type == kPathArt) {
        o << (a->closed ? " closed" : " open");
        for (const auto& g : a->segments)
            o << " [" << g.p.h << "," << g.p.v << " " << g.in.h << "," << g.in.v << " " << g.out.h << ","
              << g.out.v << (g.corner ? " c" : "") << (g.selected ? " s" : "") << "]";
    }
    if (a->type == kRasterArt || a->type == kPlacedArt)
        o << " img " << a->image.width << "x" << a->image.height << " cs=" << a->image.colorSpace
          << " px=" << a->image.pixels.size() << " kind=" << a->placedKind;
    o << "\n";
    for (const ArtObject* c : a->children) dumpArt(o, c, depth + 1);
}

inline std::string dumpDocument() {
    std::ostringstream o;
    for (const ArtObject* l : qxh::document().layers) dumpArt(o, l, 0);
    const ArtObject* key = qxh::document().keyArt;
    o << "key=" << (key ? key->name : "-") << "\n";
    return o.str();
}

// The names of a group's children, topmost first, separated by spaces.
inline std::string childNames(const ArtObject* g) {
    std::string s;
    for (const ArtObject* c : g->children) s += (s.empty() ? "" : " ") + c->name;
    return s;
}

struct DocTest : ::testing::Test {
    const AIArtSuite* art = nullptr;
    const AIPathSuite* path = nullptr;
    const AIPathStyleSuite* pathStyle = nullptr;
    const AIArtStyleSuite* artStyle = nullptr;
    const AIBlendStyleSuite* blend = nullptr;
    const AIMatchingArtSuite* matching = nullptr;
    const AIMdMemorySuite* memory = nullptr;
    const AIRealMathSuite* math = nullptr;
    const AIRealBezierSuite* bezier = nullptr;
    const AIRandomSuite* random = nullptr;
    const AIRasterSuite* raster = nullptr;
    const AIPlacedSuite* placed = nullptr;

    void SetUp() override {
        qxh::setCallLog(true);  // tests read it
        qxh::startSession(qxh::buildVersion());
        art = offered<AIArtSuite>(kAIArtSuite);
        path = offered<AIPathSuite>(kAIPathSuite);
        pathStyle = offered<AIPathStyleSuite>(kAIPathStyleSuite);
        artStyle = offered<AIArtStyleSuite>(kAIArtStyleSuite);
        blend = offered<AIBlendStyleSuite>(kAIBlendStyleSuite);
        matching = offered<AIMatchingArtSuite>(kAIMatchingArtSuite);
        memory = offered<AIMdMemorySuite>(kAIMdMemorySuite);
        math = offered<AIRealMathSuite>(kAIRealMathSuite);
        bezier = offered<AIRealBezierSuite>(kAIRealBezierSuite);
        random = offered<AIRandomSuite>(kAIRandomSuite);
        raster = offered<AIRasterSuite>(kAIRasterSuite);
        placed = offered<AIPlacedSuite>(kAIPlacedSuite);
        ASSERT_TRUE(art && path && pathStyle && artStyle && blend && matching && memory && math && bezier &&
                    random && raster && placed);
    }

    void TearDown() override {
        for (const auto& m : qxh::watch().misuse) ADD_FAILURE() << "misuse: " << m.fn << ": " << m.what;
        EXPECT_EQ(qxh::watch().open["list"], 0);
    }

    // How many misuse records there are; clears them (for tests that provoke some).
    int takeMisuse() {
        int n = int(qxh::watch().misuse.size());
        qxh::watch().misuse.clear();
        return n;
    }

    ArtObject* layer() { return qxh::document().layers.front(); }

    // New art through the suite, named for the dumps.
    ArtObject* make(std::int16_t type, std::int16_t order, ArtObject* ref, const char* name) {
        AIArtHandle h = nullptr;
        EXPECT_EQ(art->NewArt(type, order, ref, &h), kNoErr) << name;
        if (h) h->name = name;
        return h;
    }

    ArtObject* makePath(std::int16_t order, ArtObject* ref, const char* name,
                        std::initializer_list<AIPathSegment> segs, bool closed = false) {
        ArtObject* p = make(kPathArt, order, ref, name);
        std::vector<AIPathSegment> v(segs);
        EXPECT_EQ(path->SetPathSegmentCount(p, ai::int16(v.size())), kNoErr);
        EXPECT_EQ(path->SetPathSegments(p, 0, ai::int16(v.size()), v.data()), kNoErr);
        EXPECT_EQ(path->SetPathClosed(p, closed), kNoErr);
        return p;
    }
};

}  // namespace doctest
