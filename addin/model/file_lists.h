// Lists of files gathered for the study archive: paths compared after normalisation, and the
// rule that sends an existing file to one list and a missing one to the other.
#pragma once

#include <string>
#include <vector>

namespace torvik_10102006 {

/// The path with "." and ".." resolved and repeated "/" merged (no file system access).
std::wstring NormalizePath(const std::wstring& path);
/// The path made absolute against `folder` when relative (`folder` empty: the current
/// folder), then normalised.
std::wstring ResolvePath(const std::wstring& path, const std::wstring& folder);
/// Whether the list holds the path: an entry equal to it once both are normalised.
bool ListHoldsPath(const std::vector<std::wstring>& list, const std::wstring& path);
/// A non-empty path resolved against `folder` goes to `existing` when the file is there, to
/// `missing` otherwise, unless that list holds it already.
void AddFileByExistence(const std::wstring& path, const std::wstring& folder, std::vector<std::wstring>& existing,
                        std::vector<std::wstring>& missing);

}  // namespace torvik_10102006
