/*
 * Builds AML markup in string streams: the start and end functions each write half of one nested
 * structure, so they have to be called as a pair with the content between them, as setAMLText does
 * before handing the finished page to the view.
 */
#include "gui/AMLTextHelpers.h"

#include <sstream>

#include "gui/AMLGUIElement.h"

void addAMLStart(std::stringstream& out) {
    // Both aggregates stay open here and are closed by addAMLEnd. The shares 0.01, .97 and the
    // bar's 0.02 fill the width, and the scrollId must equal the one given there.
    out << "<aggregate space=\"1.0\" align=\"horizontal\" scrollable=\"no\">"
        << " <empty space=\"0.01\" />"
        << " <aggregate space=\".97\" align=\"vertical\" scrollable=\"yes\" scrollId=\"mainScroll\">";
}

void addAMLEnd(std::stringstream& out) {
    out << " </aggregate>"
        << " <scrollbar align=\"vertical\" scrollId=\"mainScroll\" space=\"0.02\" />"
        << "</aggregate>";
}

void setAMLText(AMLGUIElement* view, const std::string& text) {
    if (!view) return;
    std::stringstream page;
    addAMLStart(page);
    page << "<text>" << escapeAMLText(text) << "</text>";
    addAMLEnd(page);
    view->setCode(page.str(), true);
}

std::string getColorAttr(irr::video::SColor colour) {
    return " color=\"" + std::to_string(colour.getRed()) + "," + std::to_string(colour.getGreen()) + "," +
           std::to_string(colour.getBlue()) + "," + std::to_string(colour.getAlpha()) + "\"";
}

std::string escapeAMLText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the source, so the "&" of an inserted reference is not escaped again: "A&B"
    // gives "A&amp;B".
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}
