#pragma once
// Machine-readable values behind an element's remark text: the text, the byte 0x02, then
// key=value pairs separated by ';' ('\' takes the next byte literally).
#include <cstddef>
#include <string>
#include <unordered_map>

// The position of the last 0x02, or the remark's length when it has none.
size_t findEndOfRealRemarks(const std::string& remark);
// Splits a remark into its text and its pairs (the first of a repeated key counts); either
// output may be null.
void parseRemarksExtension(const std::string& remark, std::string* text,
                           std::unordered_map<std::string, std::string>* extensions);
// The remark with its block replaced by the pairs (unchanged when there are none). Keys and
// values are escaped so that the parser gives them back; a pair holding 0x02 is dropped.
std::string addExtensionsToRemark(const std::string& remark,
                                  const std::unordered_map<std::string, std::string>& extensions);
// Both remarks: texts joined by the separator, pairs united (the second's values win).
std::string mergeRemarksWithExtensions(const std::string& first, const std::string& separator,
                                       const std::string& second);
