// Layout of deeply nested pages: each element is laid out once per layout, and the positions are
// those the layout gave when it still laid every level out again for each level above it.
//
// tests/data/aml/nested-layout holds two 600-byte pages of nested links that fuzzing found (laying
// them out took seconds; this test's time-out catches a return of that) and six generated pages of
// rows, columns, links, texts, spacers, scroll bars and kept aspect ratios, nested up to 13 deep.
// Each .expected file lists every element's absolute and clipping rectangle after the first layout
// and after scrolling every scrollable container (every third one past its end, which the layout
// clamps), as recorded with the earlier layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "AMLBuildKit.h"
#include "gui/AggregatableGUIElementAdapter.h"

namespace {

using namespace irr;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line per element below e, depth first: depth, absolute rectangle | clipping rectangle.
void dumpTree(gui::IGUIElement* e, int depth, std::string& out) {
    for (gui::IGUIElement* child : e->getChildren()) {
        const core::recti a = child->getAbsolutePosition();
        const core::recti k = child->getAbsoluteClippingRect();
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %d %d | %d %d %d %d\n", depth, a.UpperLeftCorner.X,
                      a.UpperLeftCorner.Y, a.LowerRightCorner.X, a.LowerRightCorner.Y, k.UpperLeftCorner.X,
                      k.UpperLeftCorner.Y, k.LowerRightCorner.X, k.LowerRightCorner.Y);
        out += line;
        dumpTree(child, depth + 1, out);
    }
}

void collectScrollable(gui::IGUIElement* e, std::vector<AggregateGUIElement*>& out) {
    for (gui::IGUIElement* child : e->getChildren()) {
        auto* container = dynamic_cast<AggregateGUIElement*>(child);
        if (container && container->isScrollable()) out.push_back(container);
        collectScrollable(child, out);
    }
}

// A column that counts how often it is laid out.
class CountingColumn : public AggregateGUIElement {
public:
    CountingColumn(gui::IGUIEnvironment* env, bool row, bool scrollable)
        : AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, row, scrollable, {}, {}, false, -1, nullptr, nullptr,
                              core::recti()) {}
    void updateAbsolutePosition() override {
        ++layouts;
        AggregateGUIElement::updateAbsolutePosition();
    }
    int layouts = 0;
};

}  // namespace

TEST(AMLNestedLayout, PositionsAsTheEarlierLayoutGave) {
    const std::string dir = testpaths::testDataDir() + "/aml/nested-layout/";
    for (const char* name : {"aml-nested-layout-slow", "aml-nested-layout-timeout", "nested-1", "nested-2", "nested-3",
                             "nested-4", "nested-5", "nested-6"}) {
        SCOPED_TRACE(name);
        const std::string page = readFile(dir + name + ".aml");
        const std::string expected = readFile(dir + name + ".expected");
        ASSERT_FALSE(page.empty());
        ASSERT_FALSE(expected.empty());

        amlkit::Page p(800.f, 600.f);
        ASSERT_TRUE(p.build(page).ok);
        p.root->updateAbsolutePosition();
        std::string layout = "# first layout\n";
        dumpTree(p.root, 0, layout);

        std::vector<AggregateGUIElement*> scrollable;
        collectScrollable(p.root, scrollable);
        for (size_t i = 0; i < scrollable.size(); ++i) scrollable[i]->setScrollPosition(i % 3 == 2 ? 3.f : 0.5f);
        p.root->updateAbsolutePosition();
        layout += "# scrolled\n";
        dumpTree(p.root, 0, layout);
        EXPECT_EQ(layout, expected);
    }
}

TEST(AMLNestedLayout, EachElementIsLaidOutOncePerLayout) {
    amlkit::Page p(800.f, 600.f);
    // 40 levels, rows and columns in turn, every third scrollable and scrolled past its end (the
    // layout clamps the offset), with a spacer on each level and an adapter halfway down.
    std::vector<CountingColumn*> levels;
    gui::IGUIElement* parent = p.root;
    for (int level = 0; level < 40; ++level) {
        auto* column = new CountingColumn(p.env(), level % 2 == 1, level % 3 == 0);
        column->addSubElement(new EmptyGUIElement(p.env(), 0.5f, 1.f, 0.5f, 1.f, false, false, -1, nullptr, nullptr,
                                                  core::recti()));
        if (level == 20) {
            auto* adapter =
                new AggregatableGUIElementAdapter(p.env(), 1.f, 1.f, false, column, false, -1, nullptr, nullptr,
                                                  core::recti());
            static_cast<AggregateGUIElement*>(parent)->addSubElement(adapter);
        } else {
            static_cast<AggregateGUIElement*>(parent)->addSubElement(column);
        }
        levels.push_back(column);
        parent = column;
    }
    p.root->updateAbsolutePosition();
    for (CountingColumn* column : levels) {
        if (column->isScrollable()) column->setScrollPosition(2.f);
        column->layouts = 0;
    }
    p.root->updateAbsolutePosition();
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i]->layouts, 1) << "level " << i;
        EXPECT_EQ(levels[i]->getScrollOffset(), -levels[i]->getScrollRange()) << "level " << i;
    }
}
