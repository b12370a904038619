/*
 * Gives statuses their texts. statusWithText stores a caller's text in the status through
 * HostAccess. errorString returns that stored text when there is one, and otherwise a fixed text
 * chosen by the status code. perror and operator<< both print whatever errorString gives.
 */
#include <maya/MStatus.h>

#include <iostream>

#include "HostAccess.h"
#include "data/HostText.h"

namespace mayahost {

MStatus statusWithText(MS::MStatusCode code, const MString& text) {
    MStatus status(code);
    HostAccess::setText(status, text);
    return status;
}

MStatus statusWithText(MS::MStatusCode code, const std::string& text) {
    return statusWithText(code, mString(text));
}

MStatus statusWithText(MS::MStatusCode code, const char* text) {
    return statusWithText(code, MString(text));
}

}  // namespace mayahost

MString MStatus::errorString() const {
    // A text given through statusWithText wins over the code's fixed text.
    if (text_.length() > 0) return text_;
    switch (code_) {
        case MS::kSuccess:
            return MString();
        case MS::kFailure:
            return "(kFailure): Unexpected internal failure";
        case MS::kInsufficientMemory:
            return "(kInsufficientMemory): Insufficient memory";
        case MS::kInvalidParameter:
            return "(kInvalidParameter): Invalid parameter";
        case MS::kLicenseFailure:
            return "(kLicenseFailure): License failure";
        case MS::kUnknownParameter:
            return "(kUnknownParameter): Unknown parameter";
        case MS::kNotImplemented:
            return "(kNotImplemented): Not implemented";
        case MS::kNotFound:
            return "(kNotFound): Object not found";
        case MS::kEndOfFile:
            return "(kEndOfFile): End of file";
    }
    // Codes not listed above are reported with the general failure text.
    return "(kFailure): Unexpected internal failure";
}

void MStatus::perror(const char* prefix) const {
    // The prefix and its ": " are written only for a non-empty prefix. The output goes to
    // std::cerr and ends with a newline.
    if (prefix && *prefix) std::cerr << prefix << ": ";
    std::cerr << errorString() << "\n";
}

std::ostream& operator<<(std::ostream& out, const MStatus& status) {
    return out << status.errorString();
}
