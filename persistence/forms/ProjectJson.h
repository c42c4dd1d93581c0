#pragma once
// The project document: the JSON form of a project, the body of a ".qvproj"
// project file and the "project" member of the host state chunk. It nests the
// song settings ("state"), the layer parameters ("layerParams") and one clip
// object per layer that has a clip ("clips").

#include "persistence/json/JsonValue.h"
#include "plugin/Project.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::io {

// The project name is saved and read as at most this many bytes, cut on a
// UTF-8 character boundary; a name read is made valid UTF-8 first.
inline constexpr size_t kMaxProjectNameBytes = 120;

// {"format": "Quorvandel", "schema": 1, "name", "state", "layerParams", "clips"}.
json::Value projectToJson(const Project& project);

// Reads a project document. False, and project untouched, when value is not an
// Object or its "format" is not the String "Quorvandel"; otherwise project is
// replaced whole by a default project updated from the document (members of
// the wrong kind keep their defaults, clips under unknown names are ignored).
bool projectFromJson(const json::Value& value, Project& project);

// ---------------------------------------------------------------------------
// Project files

inline constexpr std::string_view kProjectFileExtension = ".qvproj";

// Project files larger than this are not read. The largest project the clip
// limits allow (four clips of 200,000 notes, 200,000 bend points and 200,000
// controller points each) takes some 290 MiB as a project file, or 310 MiB
// when every time is written with the most digits a double needs.
inline constexpr int64_t kMaxProjectFileBytes = int64_t{384} * 1024 * 1024;

// The bytes of JSON tree a project file or a host state chunk may take while
// it is read (json::parse's budget). The largest project above takes some
// 2.0 GiB of tree however its numbers are written.
inline constexpr size_t kMaxDocumentTreeBytes = size_t{5} * 512 * 1024 * 1024;

// The text of a project file: the document pretty-printed with two spaces per
// level, every line ending in CR LF (none after the closing brace).
std::string projectFileText(const Project& project);

enum class ProjectOpenStatus : uint8_t {
    Opened = 0,
    NotJson = 1,     // the parser's message and offset say why
    NotAProject = 2, // not an object, or not a project document
};

struct ProjectOpenResult {
    ProjectOpenStatus status = ProjectOpenStatus::NotAProject;
    std::string error; // the parser's message for NotJson, else empty
    size_t offset = 0; // byte offset into the file's text where the parse stopped
};

// Reads the text of a project file: a UTF-8 byte-order mark and leading
// whitespace are skipped, the rest must begin with "{", parse as JSON within
// kMaxDocumentTreeBytes and be a project document. A text longer than
// kMaxProjectFileBytes is not a project file and is not parsed. Only when it
// is opened is project replaced (by the document read into a default
// project); otherwise it stays untouched.
ProjectOpenResult projectFromFileText(std::string_view text, Project& project);

} // namespace qv::io
