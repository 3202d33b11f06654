#pragma once

// The open study's texts that the main window and the page share: the window's title with the study's name, the
// name a study's file gives it, the name a downloaded study is given, and the sentence of a study that cannot be read.

#include <string>
#include <string_view>

namespace rlc {

/// Returns the name a study takes from its file's name: the name without its folder and its last extension, as
/// "lezione" for "/home/a/lezione.rlcstudio" (a name that is only an extension gives an empty name).
std::string StudyNameOfFile(std::string_view fileName);

/// Returns the window's title while a study named `name` is open: "Circuito RLC serie — lezione", with " *" once it
/// differs from its file; `caption` alone while no study is open (an empty name).
std::string StudyWindowTitle(std::string_view caption, std::string_view name, bool changed);

/// Returns the file name a study is offered under: its title, else "studio", with ".rlcstudio"; the characters a file
/// name cannot hold on some system (/ \ : * ? " < > | and controls) become "_", and spaces at the ends are dropped.
std::string StudyFileNameOfTitle(std::string_view title);

/// Returns the sentence that tells why the study `shownName` was not opened, from the reader's `reason`.
std::string StudyOpenRefusal(std::string_view shownName, std::string_view reason);

} // namespace rlc
