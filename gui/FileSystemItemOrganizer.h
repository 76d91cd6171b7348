#pragma once
// The item store of the local file system. It keeps the browsed folder as an absolute path of its
// own and reads, tests, creates and joins everything from it: browsing never changes the
// process's working directory, which other threads resolve their relative paths against.
#include <locale>
#include <string>
#include <vector>

#include "gui/IItemOrganizer.h"

class FileSystemItemOrganizer : public IItemOrganizer {
public:
    // Lists startDirectory (the process's working directory when empty). A folder that cannot be
    // read leaves the store on the working directory.
    explicit FileSystemItemOrganizer(const std::string& startDirectory = std::string());
    ~FileSystemItemOrganizer() override;

    using IItemOrganizer::getAbsolutePath;
    std::string getAbsolutePath(const std::string& name) const override;
    bool doesExist(const std::string& path) const override;
    const std::vector<Place>& getPlaces() const override { return places; }
    void setLanguage(const ILanguagePhrases* phrases) override;
    const std::vector<std::wstring>& getItemFieldLabels() const override { return fieldLabels; }
    bool cd(const std::string& path) override;
    bool mkdir(const std::string& path) override;
    const std::string& pwd() const override { return currentDirectory; }
    std::vector<Item*> ls(uint32_t field, bool ascending) override;
    const std::vector<char>& getPathDelimeter() const override;

    // Size in bytes of the item at a store index.
    uint64_t getSize(uint32_t index) const { return index < sizes.size() ? sizes[index] : 0; }

private:
    // A relative path joined to the current folder; an absolute one unchanged.
    std::string resolve(const std::string& path) const;
    // Reads the absolute, resolved folder; false (and nothing changed) when it cannot be read.
    bool list(const std::string& directory);
    // Collation of two display texts in the user's locale.
    bool collateLess(const std::wstring& a, const std::wstring& b) const;

    std::vector<std::wstring> fieldKeys;
    std::vector<std::wstring> fieldLabels;
    std::vector<Item> items;
    std::vector<uint64_t> sizes;
    std::string currentDirectory;
    std::vector<std::wstring> placeKeys;
    std::vector<Place> places;
    std::locale collation;
    bool hasCollation = false;
};

// The store's texts of a size and of a modification time (local time), as the list shows them.
std::wstring itemSizeText(uint64_t bytes);
std::wstring itemTimeText(int64_t secondsSinceEpoch);
