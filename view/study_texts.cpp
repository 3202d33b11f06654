/*
 * Derives a study's display name, window title, download file name and refusal sentence by text
 * edits alone, without touching the disk.
 */
#include "view/study_texts.h"

#include "io/study_file.h"

namespace rlc {

std::string StudyNameOfFile(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    // Searched after the folder is cut, so a dot in a folder name is not taken for the extension:
    // "/a.b/lezione" gives "lezione".
    const std::size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

std::string StudyWindowTitle(std::string_view caption, std::string_view name, bool changed)
{
    std::string title(caption);
    if (name.empty())
        return title;
    return title.append(" — ").append(name).append(changed ? " *" : "");
}

std::string StudyFileNameOfTitle(std::string_view title)
{
    std::string name;
    for (const char c : title) {
        // Where char is signed, UTF-8 bytes would be negative and fall below 0x20, turning
        // accented letters into "_".
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name.push_back(refused ? '_' : c);
    }
    // A title of spaces alone leaves nothing here and becomes "studio".
    const std::size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    return (name.empty() ? std::string("studio") : name) + std::string(kStudyExtension);
}

std::string StudyOpenRefusal(std::string_view shownName, std::string_view reason)
{
    return "Non si può aprire lo studio " + std::string(shownName) + ": " + std::string(reason) + ".";
}

} // namespace rlc
