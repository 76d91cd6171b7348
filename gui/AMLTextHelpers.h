#pragma once
// Building AML pages in memory: the standard frame of a scrollable page (a small margin, the
// content column and its scroll bar), colour attributes, and text shown in that frame.
#include <SColor.h>

#include <iosfwd>
#include <string>

class AMLGUIElement;

// The opening of the standard page frame; the caller's content follows.
void addAMLStart(std::stringstream& out);
// The closing of the standard page frame, after the content.
void addAMLEnd(std::stringstream& out);

// Shows the text in the standard frame as one text element. The text is taken as plain text:
// markup characters in it are escaped, so text from outside (reports, names, messages) cannot
// add links, images or file loads to the page.
void setAMLText(AMLGUIElement* view, const std::string& text);

// " color=\"r,g,b,a\"": red first and alpha last, each in decimal.
std::string getColorAttr(irr::video::SColor colour);

// The text with "&", "<", ">" and '"' written as the character references "&amp;", "&lt;",
// "&gt;" and "&quot;", for plain text placed in a page's content or attribute values. Other
// bytes (UTF-8 included) are kept.
std::string escapeAMLText(const std::string& text);
