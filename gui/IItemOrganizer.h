#pragma once
// The model behind the file browser: the entries of one folder with three display texts each,
// sorted by one of them, and a few places to jump to. The browser works only through this
// contract; FileSystemItemOrganizer is the one implementation.
#include <cstdint>
#include <string>
#include <vector>

class ILanguagePhrases;

class IItemOrganizer {
public:
    // Field indices of Item::fields.
    enum Field : uint32_t { NAME = 0, SIZE = 1, MODIFIED = 2 };

    struct Item {
        bool isFolder = false;
        std::string name;                 // as the file system gives it (UTF-8), without a path
        std::vector<std::wstring> fields;  // name, size text (empty for folders), modification time
        uint32_t index = 0;               // position in the store's item list
    };

    struct Place {
        std::wstring label;
        std::string path;
    };

    virtual ~IItemOrganizer() = default;

    // Absolute path of a name in the current folder.
    virtual std::string getAbsolutePath(const std::string& name) const = 0;
    virtual std::string getAbsolutePath(const Item* item) const { return getAbsolutePath(item->name); }
    // A relative path is taken from the current folder.
    virtual bool doesExist(const std::string& path) const = 0;
    virtual const std::vector<Place>& getPlaces() const = 0;
    // Field and place labels from the table (English where it has none).
    virtual void setLanguage(const ILanguagePhrases* phrases) = 0;
    virtual const std::vector<std::wstring>& getItemFieldLabels() const = 0;
    // Absolute, or relative to the current folder; false keeps the old folder and listing.
    virtual bool cd(const std::string& path) = 0;
    virtual bool mkdir(const std::string& path) = 0;
    virtual const std::string& pwd() const = 0;
    // Pointers into the store, valid until the next successful cd or the store's end: folders
    // first, each group sorted by the field.
    virtual std::vector<Item*> ls(uint32_t field, bool ascending) = 0;
    virtual const std::vector<char>& getPathDelimeter() const = 0;
};
