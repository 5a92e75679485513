#pragma once
// A store file whose pages went bad where the program does not look at every start: noise over
// the header of the pages that hold a given text, with this process's connection let go first so
// that the file holds every page.

#include <filesystem>
#include <string>

namespace qel::test {

// Lets go of this process's connection to the store of the current data folder: the last
// connection to close copies its log into the file.
void LetGoOfStore();

// LetGoOfStore, then noise over the header of every page of the file that holds the text as the
// store keeps it (UTF-16): those pages read as damaged, the others as before. The number of
// pages made so; 0 when the text is not in the file.
int DamagePagesHolding(const std::filesystem::path& file, const std::u16string& text);

}  // namespace qel::test
