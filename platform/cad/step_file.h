// STEP assemblies (ISO 10303-21) in the in-memory model: the checks made before reading, the
// reader helper run apart from the program, and the text the helper hands back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cad/definition.h"

namespace tvk::cad {

/// True for a path whose extension is ".step" or ".stp", in any case.
bool IsStepPath(const std::string& path);

/// Largest STEP file read: well above any assembly a user exports, far below what would
/// exhaust the machine while the reader holds it.
inline constexpr std::uintmax_t kMaxStepFileBytes = std::uintmax_t{1} << 30;
/// Most bytes the reader helper may hand back.
inline constexpr std::size_t kMaxStepReadingBytes = std::size_t{1} << 31;
/// Time the helper is given: a base for starting and small files, then a share per megabyte
/// (large assemblies read at several megabytes a second); never more than the most.
inline constexpr int kStepReaderBaseMs = 20000;
inline constexpr int kStepReaderMsPerMegabyte = 2000;
inline constexpr int kStepReaderMostMs = 600000;
/// Address space the helper may take: a base, then a share per byte of the file, what a design
/// of that size needs with a margin. Measured in a Release build: a small file reads within
/// 128 MiB; the 2,000-plate benchmark (61.5 MB) peaks at 737 MiB resident and reads within
/// 900 MiB, here 1,195 MiB.
inline constexpr std::uint64_t kStepReaderBaseMemory = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kStepReaderMemoryPerByte = 16;

/// Who reads STEP files: the helper program (empty: "tvkstepread" beside the running
/// program) and its time limit in milliseconds (0: from the file's size). Process-wide; tests
/// put a stand-in helper here.
struct StepReaderSettings {
  std::string program;
  int time_limit_ms = 0;
};
void SetStepReaderSettings(const StepReaderSettings& settings);
StepReaderSettings GetStepReaderSettings();

/// Why a file cannot be a STEP file worth handing to the reader, checked from its first and
/// last bytes without parsing it: missing or unreadable, empty, past kMaxStepFileBytes, not
/// starting with "ISO-10303-21;", or cut before its "END-ISO-10303-21;". Empty when it may be.
std::string StepFileProblem(const std::string& path);

/// Reads a STEP file through the reader helper into a definition: an assembly whose parts
/// are the file's parts (bodies with their exact geometry), sub-assemblies and top
/// components, in the file's length unit, with `step` naming the file and its hash and
/// saying what the reading left out (components of parts without a solid). A file without
/// assembly structure gives each free shape a component, and each solid of a free shape
/// that holds several a part and a component of its own. On
/// failure nothing, and *error names the file and why (the reader's line or entity when it
/// gives one). A helper that crashes, hangs or answers nonsense is stopped, and the file
/// refused; the program goes on.
std::optional<DocumentDef> ReadStepFile(const std::string& path, std::string* error);

/// SHA-256 of a file's bytes as 64 lowercase hexadecimal digits; empty when it cannot be read.
std::string FileSha256(const std::string& path);
/// SHA-256 of bytes in memory.
std::string Sha256Hex(const std::string& bytes);

/// The text the reader helper writes for a definition read from a STEP file, and its reading
/// back. The reading checks every number and every index, as it would those of a file.
std::string WriteStepReading(const DocumentDef& def);
std::optional<DocumentDef> ParseStepReading(const std::string& text, std::string* error);

/// Puts the parts and sub-assemblies of a STEP reading into a definition read from an
/// assembly file that refers to it. Components whose part is gone or that the STEP file no
/// longer places at the top, and mates and markers naming what is gone, are dropped;
/// components the STEP file added since are added where it places them; what was
/// dropped or added is described in *notices, one line each.
void MergeStepReading(DocumentDef& saved, DocumentDef reading, std::vector<std::string>* notices);

}  // namespace tvk::cad
