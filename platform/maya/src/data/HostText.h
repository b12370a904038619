#pragma once
// Texts as the host's own code handles them: statuses carrying a text of their own, and MString
// to and from the std::string the host keeps its texts in.
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <string>

namespace mayahost {

// A status of that code whose errorString (and so perror) gives `text`.
MStatus statusWithText(MS::MStatusCode code, const MString& text);
MStatus statusWithText(MS::MStatusCode code, const std::string& text);
MStatus statusWithText(MS::MStatusCode code, const char* text);

// All of the text, embedded zeros included.
inline std::string stdString(const MString& text) { return std::string(text.asChar(), text.length()); }
inline MString mString(const std::string& text) { return MString(text.data(), static_cast<int>(text.size())); }

}  // namespace mayahost
