// The decisions of the file dialogs (see file_dialog_model.h).
#include "platform/user/file_dialog_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/kernel/files.h"

namespace fs = std::filesystem;

namespace {

// Strips spaces only, so tabs and other white space stay; a string made up of spaces gives "".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// std::tolower is undefined for negative values, hence the cast to unsigned char for bytes above
// 127.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Cuts at semicolons, trims each piece and drops the empty ones, so "*.c; *.h;" gives "*.c" and
// "*.h". The result can be empty, as for ";"; setPatterns turns that into "*".
std::vector<std::string> SplitPatterns(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t semi = text.find(';', start);
        std::string p = Trim(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!p.empty()) out.push_back(p);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The real, normalised path of `path` taken relative to `base`.
std::string Absolute(const std::string& base, const std::string& path) {
    fs::path p(Slashes(path));
    if (p.is_relative()) p = fs::path(base) / p;
    // Normalising removes "." and "..", but can leave a final slash: "/a/b/.." becomes "/a/". The
    // loop below strips it while keeping a lone "/" for the root.
    std::string normal = p.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    // An empty answer means there is no resolved path to use, so the normalised text is returned
    // instead.
    std::string real = DosResolvePath(normal.c_str());
    return real.empty() ? normal : real;
}

std::string WorkingDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

bool HasControlCharacters(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

}  // namespace

FileDialogModel::FileDialogModel(const OPENFILENAME& ofn, bool save) : ofn_(ofn), save_(save) {
    if (ofn.lpstrFilter) {
        const char* p = ofn.lpstrFilter;
        // The filter is a run of description and pattern strings, each ending in a zero byte; an
        // empty description ends the run.
        while (*p) {
            FileFilter f;
            f.description = p;
            p += std::strlen(p) + 1;
            if (!*p) break;  // a description without its pattern ends the list
            f.text = p;
            f.patterns = SplitPatterns(f.text);
            p += std::strlen(p) + 1;
            filters_.push_back(f);
        }
    }
    std::string cwd = WorkingDirectory();
    directory_ = cwd;
    // A given initial directory takes precedence: even when it is not a directory, lpstrFile is
    // not consulted and the working directory stays.
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        std::string d = Absolute(cwd, ofn.lpstrInitialDir);
        if (DosIsDirectory(d.c_str())) directory_ = d;
    } else if (ofn.lpstrFile && *ofn.lpstrFile) {
        std::string given = Slashes(ofn.lpstrFile);
        size_t slash = given.find_last_of('/');
        if (slash != std::string::npos) {
            // The slash is kept in the cut, so "/x.txt" yields "/" and not an empty path, which
            // would resolve to the working directory.
            std::string d = Absolute(cwd, given.substr(0, slash + 1));
            if (DosIsDirectory(d.c_str())) directory_ = d;
        }
    }
    // nFilterIndex counts from 1. With 0 the subtraction gives -1, which is taken as the first
    // filter.
    int index = static_cast<int>(ofn.nFilterIndex) - 1;
    selectFilter(index < 0 ? 0 : index);
}

// An index out of range selects the first filter. Without filters, filter_ is -1 and the pattern
// is "*", so filter_ must be checked before it is used as an index.
void FileDialogModel::selectFilter(int index) {
    if (filters_.empty()) {
        filter_ = -1;
        setPatterns({"*"});
        return;
    }
    if (index < 0 || index >= static_cast<int>(filters_.size())) index = 0;
    filter_ = index;
    setPatterns(filters_[static_cast<size_t>(index)].patterns);
}

// Keeps patterns_ from becoming empty, since files() lists nothing without a pattern.
void FileDialogModel::setPatterns(const std::vector<std::string>& patterns) {
    patterns_ = patterns.empty() ? std::vector<std::string>{"*"} : patterns;
}

std::string FileDialogModel::patternText() const {
    std::string text;
    for (const std::string& p : patterns_) text += (text.empty() ? "" : ";") + p;
    return text;
}

std::vector<std::string> FileDialogModel::files() const {
    // A file can match several patterns, as "a.c" does with "*.c;*.*"; the set lets it into the
    // list once.
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (const std::string& p : patterns_) {
        // "*.*" means every file, those without a dot in their name included.
        std::string pattern = p == "*.*" ? "*" : p;
        for (const std::string& name : DosFindFiles((directory_ + "/" + pattern).c_str()))
            if (seen.insert(name).second) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

std::vector<std::string> FileDialogModel::directories() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a directory that cannot be read from throwing; the walk stops and
    // the names found so far are returned.
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    // Inserted after sorting so that it stays first; the root has no parent to offer.
    if (directory_ != "/") names.insert(names.begin(), "..");
    return names;
}

// Takes relative names, ".." included, because Absolute joins them to directory_ and normalises
// the result. On failure directory_ is unchanged.
bool FileDialogModel::changeDirectory(const std::string& name) {
    std::string d = Absolute(directory_, name);
    if (!DosIsDirectory(d.c_str())) return false;
    directory_ = d;
    return true;
}

// Turns the typed text into a new pattern, a change of directory, a message or a chosen path.
// Where only the listing changes, or nothing was typed, the Decision goes back as constructed. The
// order matters: wildcards are handled before the text is treated as a path, and directories
// before file names.
FileDialogModel::Decision FileDialogModel::submit(const std::string& typed) {
    Decision d;
    std::string text = Trim(typed);
    if (text.empty()) return d;
    if (HasControlCharacters(text)) {
        d.message = text + "\nThis is not a valid file name.";
        return d;
    }
    text = Slashes(text);

    if (text.find_first_of("*?") != std::string::npos) {
        // A wildcard: list what it matches (in the directory it names, if any).
        size_t slash = text.find_last_of('/');
        if (slash != std::string::npos) {
            std::string dir = text.substr(0, slash + 1);
            if (dir.find_first_of("*?") != std::string::npos || !changeDirectory(dir)) {
                d.message = text + "\nThe folder does not exist.\nCheck the path and try again.";
                return d;
            }
            text = text.substr(slash + 1);
        }
        setPatterns(SplitPatterns(text));
        return d;
    }

    std::string full = Absolute(directory_, text);
    if (DosIsDirectory(full.c_str())) {
        directory_ = full;
        return d;
    }
    fs::path fp(full);
    std::string dir = fp.parent_path().string();
    std::string name = fp.filename().string();
    if (dir.empty()) dir = "/";
    if (name.empty()) return d;
    // Without OFN_PATHMUSTEXIST a missing folder is let through here, and the checks on the file
    // itself decide.
    if (!DosIsDirectory(dir.c_str())) {
        if (ofn_.Flags & OFN_PATHMUSTEXIST) {
            d.message = CallerPath(full) + "\nThe folder does not exist.\nCheck the path and try again.";
            return d;
        }
    }

    // The default extension goes on a name typed without one (a final dot means: none).
    std::string ext = ofn_.lpstrDefExt ? ofn_.lpstrDefExt : "";
    // A default extension holding a dot or a wildcard is ignored, so "txt" is used but ".txt" is
    // not.
    bool useDefault = !ext.empty() && ext.find_first_of("*?.") == std::string::npos;
    if (name.back() == '.') {
        name.pop_back();
        if (name.empty()) return d;
    } else if (useDefault && name.find('.') == std::string::npos) {
        std::string asTyped = dir + "/" + name;
        // With "txt" as default, saving "notes" gives "notes.txt". When opening, an existing file
        // called "notes" is preferred, and the extension is added only if there is none.
        if (save_ || DosAccess(asTyped.c_str(), 0) != 0) name += "." + ext;
    }
    std::string path = Absolute(dir, name);
    bool exists = DosAccess(path.c_str(), 0) == 0;
    // Tested again because the name may have changed since the first directory test, by the added
    // extension or the dropped dot.
    if (exists && DosIsDirectory(path.c_str())) {
        directory_ = path;
        return d;
    }
    std::string shown = CallerPath(path);
    if (!save_ && (ofn_.Flags & OFN_FILEMUSTEXIST) && !exists) {
        d.message = shown + "\nThere is no such file.\nCheck the name and try again.";
        return d;
    }
    if (save_ && exists && DosIsReadOnly(path.c_str())) {
        d.message = shown + "\nThis file is read-only.\nChoose another name.";
        return d;
    }
    // Set before the overwrite question, so that the AskOverwrite decision already carries the
    // path to use if the answer is yes.
    d.path = path;
    if (save_ && exists && (ofn_.Flags & OFN_OVERWRITEPROMPT)) {
        d.outcome = Outcome::AskOverwrite;
        d.message = shown + " already exists.\nDo you want to replace it?";
        return d;
    }
    d.outcome = Outcome::Chosen;
    return d;
}

// Shortens a path below the working directory to a relative one. With "/work" current,
// "/work/a/b.txt" becomes "a/b.txt", while "/workshop/b.txt" stays whole because a slash must
// follow the prefix.
std::string FileDialogModel::CallerPath(const std::string& realPath) {
    std::string cwd = WorkingDirectory();
    if (cwd != "/" && realPath.size() > cwd.size() + 1 && realPath.compare(0, cwd.size(), cwd) == 0 &&
        realPath[cwd.size()] == '/')
        return realPath.substr(cwd.size() + 1);
    return realPath;
}

// Both buffers are measured, terminating zero included, before either is written, so a too small
// one leaves the caller's structure untouched. A missing title buffer, or one of size 0, is
// skipped. Answers 0 on success.
DWORD FileDialogModel::Deliver(const std::string& path, OPENFILENAME& ofn) {
    std::string given = CallerPath(path);
    if (!ofn.lpstrFile || given.size() + 1 > ofn.nMaxFile) return FNERR_BUFFERTOOSMALL;
    size_t slash = given.find_last_of('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string name = given.substr(nameAt);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && name.size() + 1 > ofn.nMaxFileTitle)
        return FNERR_BUFFERTOOSMALL;
    std::memcpy(ofn.lpstrFile, given.c_str(), given.size() + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
        std::memcpy(ofn.lpstrFileTitle, name.c_str(), name.size() + 1);
    ofn.nFileOffset = static_cast<UINT>(nameAt);
    size_t dot = name.find_last_of('.');
    // Offsets count from the start of the delivered string: "a/b.txt" gives file offset 2 and
    // extension offset 4. A name without a dot, or with its only dot in front, gets 0.
    ofn.nFileExtension = dot == std::string::npos || dot == 0 ? 0 : static_cast<UINT>(nameAt + dot + 1);
    return 0;
}
