// The settings store's files: a registry-export-like text format in UTF-8 (one section per
// key, one line per value), read afresh on every call and rewritten atomically under a lock.
#include "platform/settings/settings.h"

#include "platform/texts/encoding.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace tvk::settings {
namespace {

namespace fs = std::filesystem;

// Keeps the settings of each scope in one text file and holds them in memory only for the length
// of a call. A getter goes through read, which locks the folder shared, parses the file into a
// Store and searches that; a setter goes through modify, which keeps an exclusive lock while it
// loads, changes and saves, so that one writer does not undo another's change. Keys and values are
// found by folded name, with the given spelling stored beside it for output. Paths are normalised
// before they are folded and compared.
constexpr wchar_t kSeparator = L'\\';
constexpr const char* kFileHeader = "; Torvik settings: one [key] per section, \"name\"=value per line";

struct StoredValue {
    std::wstring name;
    Value value;
};

// The path is normalised but keeps its spelling; it is as long as the folded path the key is
// stored under, which SubKeys relies on.
struct Key {
    std::wstring path;
    std::map<std::wstring, StoredValue> values;  // by folded name
};

using Store = std::map<std::wstring, Key>;  // by folded path

// Changes only A to Z, whatever the locale, so that a file means the same for every user; Ä and ä
// stay distinct. The length must not change, as SubKeys applies positions in a folded path to the
// spelled one.
std::wstring fold(const std::wstring& s)
{
    std::wstring out = s;
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return out;
}

// Drops empty components: leading, trailing and doubled separators.
std::wstring normalisePath(const std::wstring& path)
{
    std::wstring out;
    std::wstring part;
    auto flush = [&] {
        if (!part.empty()) {
            out += (out.empty() ? L"" : L"\\") + part;
            part.clear();
        }
    };
    for (wchar_t c : path) {
        if (c == kSeparator) {
            flush();
        } else {
            part += c;
        }
    }
    // The last component may have no separator behind it and is then still waiting in part.
    flush();
    return out;
}

fs::path libraryFolder()
{
    Dl_info info{};
    // dladdr names the library that holds ScopeFile; that name can be relative, hence
    // fs::absolute.
    if (dladdr(reinterpret_cast<void*>(&ScopeFile), &info) != 0 && info.dli_fname != nullptr) {
        return fs::absolute(info.dli_fname).parent_path();
    }
    return fs::current_path();
}

fs::path userConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks, and the
    // folder under HOME is used.
    if (xdg != nullptr && *xdg == '/') {
        return fs::path(xdg) / "torvik";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "/tmp") / ".config" / "torvik";
}

// ---- text format ----

std::string quote(const std::wstring& text)
{
    std::string out = "\"";
    // Line breaks are escaped because the file is read line by line and a raw one would cut the
    // value in two. Quotes and backslashes are escaped so that unquote finds the true end: C:\a"b
    // becomes "C:\\a\"b".
    for (char c : WideToUtf8(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string formatValue(const Value& v)
{
    switch (v.type) {
    case ValueType::String:
        return quote(v.text);
    case ValueType::Int32: {
        char hex[9];
        // The cast keeps the bits, so -1 is written ffffffff; eight digits and the closing null
        // fill the nine characters.
        std::snprintf(hex, sizeof hex, "%08x", static_cast<std::uint32_t>(v.number));
        return std::string("dword:") + hex;
    }
    case ValueType::Binary: {
        // The bytes 10 and 255 give hex:0a,ff; no bytes give hex: alone, which parseValue reads
        // back as an empty value.
        std::string out = "hex:";
        for (std::size_t i = 0; i < v.bytes.size(); ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", v.bytes[i]);
            if (i != 0) out += ',';
            out += hex;
        }
        return out;
    }
    }
    return {};
}

// Reads a quoted text starting at pos (which holds the opening quote); advances pos past
// the closing quote. Nothing when the quote is not closed.
std::optional<std::wstring> unquote(const std::string& line, std::size_t& pos)
{
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return Utf8ToWide(out);
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            // Any other escaped character stands for itself, which covers the backslash and the
            // quote.
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
        }
        out += c;
    }
    return std::nullopt;
}

std::optional<Value> parseValue(const std::string& text)
{
    Value v;
    if (!text.empty() && text[0] == '"') {
        std::size_t pos = 0;
        auto s = unquote(text, pos);
        // Text left over after the closing quote makes the value invalid.
        if (!s || pos != text.size()) {
            return std::nullopt;
        }
        v.text = *s;
        return v;
    }
    if (text.rfind("dword:", 0) == 0) {
        std::uint32_t n = 0;
        const char* first = text.data() + 6;
        const char* last = text.data() + text.size();
        const auto [end, ec] = std::from_chars(first, last, n, 16);
        // The rest must be hex digits throughout and fit 32 bits: dword:12g stops early,
        // dword:100000000 overflows, and both are refused.
        if (ec != std::errc() || end != last || first == last) {
            return std::nullopt;
        }
        v.type = ValueType::Int32;
        v.number = static_cast<std::int32_t>(n);
        return v;
    }
    if (text.rfind("hex:", 0) == 0) {
        v.type = ValueType::Binary;
        std::istringstream items(text.substr(4));
        for (std::string item; std::getline(items, item, ',');) {
            unsigned byte = 0;
            const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), byte, 16);
            // An empty item as in 0a,,ff, a stray character or a number above ff refuses the whole
            // value, not just that byte.
            if (ec != std::errc() || end != item.data() + item.size() || byte > 0xFF) {
                return std::nullopt;
            }
            v.bytes.push_back(static_cast<std::uint8_t>(byte));
        }
        return v;
    }
    return std::nullopt;
}

// Parses one value line into the key; malformed lines are skipped.
void parseValueLine(const std::string& line, Key& key)
{
    std::size_t pos = 0;
    std::optional<std::wstring> name;
    // An @ stands for the value with the empty name, as write puts it out.
    if (line[0] == '@') {
        name = std::wstring();
        pos = 1;
    } else {
        name = unquote(line, pos);
    }
    if (!name || pos >= line.size() || line[pos] != '=') {
        return;
    }
    if (auto value = parseValue(line.substr(pos + 1))) {
        // Of a name that occurs twice, in whatever case, the last valid line counts.
        key.values[fold(*name)] = StoredValue{*name, std::move(*value)};
    }
}

// Comments and malformed lines do not enter the store, so the next save leaves them out of the
// file.
Store parse(std::istream& in)
{
    Store store;
    Key* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        // A line matching at both ends has at least two characters, so the length below cannot
        // wrap around.
        if (line[0] == '[' && line.back() == ']') {
            const std::wstring path = normalisePath(Utf8ToWide(line.substr(1, line.size() - 2)));
            // A section that occurs again adds to the same key, and its spelling of the path
            // replaces the earlier one.
            Key& key = store[fold(path)];
            key.path = path;
            // The pointer stays valid as sections are added, since std::map does not move its
            // elements.
            current = &key;
        } else if (current != nullptr) {
            parseValueLine(line, *current);
        }
    }
    return store;
}

// The maps are sorted by folded name, so the same store gives the same text each time.
void write(std::ostream& out, const Store& store)
{
    out << kFileHeader << "\n";
    for (const auto& [folded, key] : store) {
        out << "\n[" << WideToUtf8(key.path) << "]\n";
        for (const auto& [foldedName, stored] : key.values) {
            out << (stored.name.empty() ? std::string("@") : quote(stored.name)) << "="
                << formatValue(stored.value) << "\n";
        }
    }
}

// ---- file access ----

// An advisory lock on the store's folder, held for one read or one read-change-write. The
// folder itself is locked, so that no lock file is left beside the stores (nor made by a mere
// reader in the program folder). A writer creates the folder; a reader of a store whose folder
// is missing has nothing to lock.
class FileLock {
public:
    // Each lock opens the folder anew. flock ties a lock to that opening, so two threads of one
    // process exclude each other as two processes do; a thread holding an exclusive lock would
    // wait for itself if it took a second one on the same folder.
    FileLock(const fs::path& storeFile, bool exclusive)
    {
        std::error_code ec;
        const fs::path folder = storeFile.has_parent_path() ? storeFile.parent_path() : fs::path(".");
        if (exclusive) {
            fs::create_directories(folder, ec);
        }
        // With O_CLOEXEC a program started meanwhile does not keep the descriptor, and with it the
        // lock, should this process die.
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) {
            ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

// A missing file reads as an empty store, so that the first write can start from nothing.
Store load(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return in ? parse(in) : Store{};
}

bool save(const fs::path& file, const Store& store)
{
    // Lies beside the file because a rename replaces it in one step only within a file system; a
    // reader meets the old text or the new one, not a part.
    const fs::path temporary = file.string() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        write(out, store);
        // Flushed before the check, so that a full disk shows here, while the old file is still in
        // place.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

Store read(Scope scope)
{
    // A failure gives an empty store: getters then answer as if nothing were set.
    try {
        const fs::path file = ScopeFile(scope);
        FileLock lock(file, false);
        return load(file);
    } catch (const std::exception&) {
        return Store{};
    }
}

// Loads the store, lets change edit it and saves it when change returns true.
bool modify(Scope scope, const std::function<bool(Store&)>& change)
{
    try {
        const fs::path file = ScopeFile(scope);
        // Held from the load to the end of the save. A change must therefore not call the public
        // getters or setters of this store, which would wait for this lock.
        FileLock lock(file, true);
        Store store = load(file);
        // When change returns false the file is not rewritten, and the caller gets false.
        return change(store) && save(file, store);
    } catch (const std::exception&) {
        return false;
    }
}

// Creates the key and each missing ancestor; returns the key.
Key& ensureKey(Store& store, const std::wstring& path)
{
    std::size_t end = 0;
    do {
        // For A\B\C the passes handle A, A\B and A\B\C; in the last one npos makes substr take the
        // whole path. The search skips the first character, so the path must be normalised and not
        // empty.
        end = path.find(kSeparator, end + 1);
        const std::wstring partial = path.substr(0, end);
        Key& key = store[fold(partial)];
        // A key that already exists keeps its spelling.
        if (key.path.empty()) {
            key.path = partial;
        }
    } while (end != std::wstring::npos);
    return store[fold(path)];
}

const Key* findKey(const Store& store, const std::wstring& path)
{
    const auto it = store.find(fold(normalisePath(path)));
    return it == store.end() ? nullptr : &it->second;
}

bool isBelow(const std::wstring& foldedKey, const std::wstring& foldedParent)
{
    // The root has the empty path, and every other key lies below it. Elsewhere a separator must
    // follow the parent's part, so that software2 does not pass for a child of software.
    return foldedParent.empty() ? !foldedKey.empty()
                                : foldedKey.size() > foldedParent.size() &&
                                      foldedKey.compare(0, foldedParent.size(), foldedParent) == 0 &&
                                      foldedKey[foldedParent.size()] == kSeparator;
}

}  // namespace

fs::path ScopeFile(Scope scope)
{
    const char* redirect = std::getenv("TORVIK_CONFIG_HOME");
    const char* fileName = scope == Scope::User ? "user.ini" : "machine.ini";
    // The variable moves both scopes into one folder, where they differ by file name and share the
    // folder's lock.
    if (redirect != nullptr && *redirect != '\0') {
        return fs::path(redirect) / fileName;
    }
    return scope == Scope::User ? userConfigFolder() / fileName : libraryFolder() / "torvik-machine.ini";
}

bool KeyExists(Scope scope, const std::wstring& path)
{
    const Store store = read(scope);
    const std::wstring folded = fold(normalisePath(path));
    // The root exists even in an empty store.
    if (folded.empty() || store.count(folded) != 0) {
        return true;
    }
    // A file may hold [A\B] without [A]; the parent then exists through its child.
    for (const auto& entry : store) {
        if (isBelow(entry.first, folded)) {
            return true;
        }
    }
    return false;
}

bool CreateKey(Scope scope, const std::wstring& path)
{
    const std::wstring normal = normalisePath(path);
    return modify(scope, [&](Store& store) {
        if (!normal.empty()) {
            ensureKey(store, normal);
        }
        return true;
    });
}

bool DeleteKey(Scope scope, const std::wstring& path)
{
    const std::wstring folded = fold(normalisePath(path));
    // The root is refused, as every key lies below it and the store would be emptied.
    return !folded.empty() && modify(scope, [&](Store& store) {
        const std::size_t before = store.size();
        std::erase_if(store, [&](const auto& entry) {
            return entry.first == folded || isBelow(entry.first, folded);
        });
        return store.size() != before;
    });
}

std::vector<std::wstring> SubKeys(Scope scope, const std::wstring& path)
{
    const Store store = read(scope);
    const std::wstring folded = fold(normalisePath(path));
    std::map<std::wstring, std::wstring> children;  // folded name -> name
    for (const auto& [foldedKey, key] : store) {
        if (!isBelow(foldedKey, folded)) {
            continue;
        }
        // Takes the one component after the parent: below software, Software\Torvik\View starts at
        // 9 and ends at 15, which gives Torvik.
        const std::size_t start = folded.empty() ? 0 : folded.size() + 1;
        const std::size_t end = key.path.find(kSeparator, start);
        const std::wstring child = key.path.substr(start, end == std::wstring::npos ? end : end - start);
        // Many deeper keys can share a child; it is listed once, in the spelling met first.
        children.emplace(fold(child), child);
    }
    std::vector<std::wstring> names;
    for (const auto& entry : children) {
        names.push_back(entry.second);
    }
    return names;
}

std::vector<std::wstring> ValueNames(Scope scope, const std::wstring& path)
{
    const Store store = read(scope);
    std::vector<std::wstring> names;
    if (const Key* key = findKey(store, path)) {
        for (const auto& entry : key->values) {
            names.push_back(entry.second.name);
        }
    }
    return names;
}

std::optional<Value> GetValue(Scope scope, const std::wstring& path, const std::wstring& name)
{
    const Store store = read(scope);
    const Key* key = findKey(store, path);
    if (key == nullptr) {
        return std::nullopt;
    }
    const auto it = key->values.find(fold(name));
    return it == key->values.end() ? std::nullopt : std::optional<Value>(it->second.value);
}

bool SetValue(Scope scope, const std::wstring& path, const std::wstring& name, const Value& value)
{
    const std::wstring normal = normalisePath(path);
    // A value needs a key to hold it, so the root takes none.
    return !normal.empty() && modify(scope, [&](Store& store) {
        // The value takes on the new spelling of its name, whereas an existing key keeps its own.
        ensureKey(store, normal).values[fold(name)] = StoredValue{name, value};
        return true;
    });
}

bool DeleteValue(Scope scope, const std::wstring& path, const std::wstring& name)
{
    const std::wstring folded = fold(normalisePath(path));
    return modify(scope, [&](Store& store) {
        const auto it = store.find(folded);
        // The key stays, even when its last value goes.
        return it != store.end() && it->second.values.erase(fold(name)) != 0;
    });
}

std::optional<std::wstring> GetString(Scope scope, const std::wstring& path, const std::wstring& name)
{
    const auto v = GetValue(scope, path, name);
    // Nothing is converted: a value of another type reads as absent, here and in the two getters
    // below.
    return v && v->type == ValueType::String ? std::optional(v->text) : std::nullopt;
}

std::optional<std::int32_t> GetInt32(Scope scope, const std::wstring& path, const std::wstring& name)
{
    const auto v = GetValue(scope, path, name);
    return v && v->type == ValueType::Int32 ? std::optional(v->number) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> GetBinary(Scope scope, const std::wstring& path, const std::wstring& name)
{
    const auto v = GetValue(scope, path, name);
    return v && v->type == ValueType::Binary ? std::optional(v->bytes) : std::nullopt;
}

bool SetString(Scope scope, const std::wstring& path, const std::wstring& name, const std::wstring& text)
{
    Value v;
    v.text = text;
    return SetValue(scope, path, name, v);
}

bool SetInt32(Scope scope, const std::wstring& path, const std::wstring& name, std::int32_t number)
{
    Value v;
    v.type = ValueType::Int32;
    v.number = number;
    return SetValue(scope, path, name, v);
}

bool SetBinary(Scope scope, const std::wstring& path, const std::wstring& name, const std::vector<std::uint8_t>& bytes)
{
    Value v;
    v.type = ValueType::Binary;
    v.bytes = bytes;
    return SetValue(scope, path, name, v);
}

}  // namespace tvk::settings
