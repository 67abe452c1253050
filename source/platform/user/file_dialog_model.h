// What the file dialogs decide, apart from how they look: the filters, the current directory and
// what it lists, and what becomes of the text typed in the name field under the caller's flags.
// The dialogs (file_dialogs.cpp) show this and pass it what the user does.
#pragma once

#include <string>
#include <vector>

#include "platform/user/commdlg.h"

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.kst", "*.*"...
    std::string text;                   // the patterns as given ("*.kst;*.asc")
};

class FileDialogModel {
public:
    // `ofn` must stay alive while the model is used. `save` chooses the Save As rules.
    FileDialogModel(const OPENFILENAME& ofn, bool save);

    const std::vector<FileFilter>& filters() const { return filters_; }
    int filterIndex() const { return filter_; }  // 0-based, -1 when there are no filters
    void selectFilter(int index);
    // The patterns the file list uses now: the chosen filter's, or a wildcard typed by the user.
    const std::vector<std::string>& patterns() const { return patterns_; }
    std::string patternText() const;

    // The current directory: its real path, and as the dialog shows it.
    const std::string& directory() const { return directory_; }
    // The files of the current directory that the patterns let through, sorted without regard
    // to case; and its subdirectories, ".." first unless it is the root, dot directories left out.
    std::vector<std::string> files() const;
    std::vector<std::string> directories() const;
    // Goes to a subdirectory, "..", or a path (relative to the current directory or absolute).
    bool changeDirectory(const std::string& name);

    // What a press of OK with `typed` in the name field leads to.
    enum class Outcome {
        Stay,           // the dialog stays open (new pattern or directory; `message` if not empty)
        Chosen,         // `path` is the file
        AskOverwrite,   // `path` exists: ask `message` (Yes: chosen; No: stay)
    };
    struct Decision {
        Outcome outcome = Outcome::Stay;
        std::string path;
        std::string message;
    };
    Decision submit(const std::string& typed);

    // Writes `path` into the caller's buffers and offsets. Answers 0, or FNERR_BUFFERTOOSMALL
    // (nothing written into lpstrFile) when the path does not fit it.
    static DWORD Deliver(const std::string& path, OPENFILENAME& ofn);
    // The path as the caller gets it: relative to the working directory below it, else absolute.
    static std::string CallerPath(const std::string& realPath);

private:
    void setPatterns(const std::vector<std::string>& patterns);

    const OPENFILENAME& ofn_;
    bool save_;
    std::vector<FileFilter> filters_;
    int filter_ = -1;
    std::vector<std::string> patterns_;
    std::string directory_;
};
