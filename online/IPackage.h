#pragma once
// Data package descriptors: the INI text the server sends for every package and the package
// manager keeps as "data/Packages/<name>.ini". A group (MetaPackage) names the packages it
// holds; a leaf (LeafPackage) lists its files with one checksum each and the mirrors they come
// from. Lists inside a value are joined with "$".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IniFile;

class IPackage {
public:
    enum Type : int32_t { TERRAIN = 0, BACKGROUND = 1, DATA = 2, META = 3 };

    // Owners delete descriptors through this base (the descriptor table holds IPackage pointers).
    virtual ~IPackage() = default;
    IPackage(const IPackage&) = delete;
    IPackage& operator=(const IPackage&) = delete;

    virtual std::string getName() const { return name; }
    virtual uint32_t getVersion() const { return version; }
    virtual Type getType() const { return type; }
    virtual std::string getVendor() const { return vendor; }
    virtual IPackage* getParent() const { return parent; }
    virtual void setParent(IPackage* p) { parent = p; }
    // Indexes past a list answer null or the empty text.
    virtual IPackage* getChild(unsigned index) const = 0;
    virtual unsigned getChildrenCount() const = 0;
    virtual std::string getMirror(int index) const = 0;
    virtual std::string getPrefixForMirror(int index) const = 0;
    virtual int getMirrorCount() const = 0;
    // The file name with the suffix appended.
    virtual std::string getFileName(unsigned index) const = 0;
    virtual std::string getChecksum(unsigned index) const = 0;
    virtual unsigned getFileNameCount() const = 0;
    // Read or set the descriptor's keys in the global section; the caller saves the file.
    virtual void readFromIni(const IniFile* ini);
    virtual void writeToIni(IniFile* ini) const;
    // Resolves a group's child names against the table; a leaf does nothing.
    virtual void link(std::map<std::string, IPackage*>* table) = 0;
    virtual uint64_t getDownloadSize() const { return downloadSize; }
    // Download size times the size multiplier: the disk space the package needs.
    virtual uint64_t getRequiredSpace() const { return downloadSize * sizeMultiplier; }

protected:
    IPackage() = default;

    std::string name;
    uint32_t version = 0;
    Type type = META;
    IPackage* parent = nullptr;
    std::string vendor;
    uint64_t downloadSize = 0;
    uint64_t sizeMultiplier = 0;
};

class MetaPackage : public IPackage {
public:
    explicit MetaPackage(const IniFile* ini);

    IPackage* getChild(unsigned index) const override;
    unsigned getChildrenCount() const override;
    std::string getMirror(int) const override { return std::string(); }
    std::string getPrefixForMirror(int) const override { return std::string(); }
    int getMirrorCount() const override { return 0; }
    std::string getFileName(unsigned) const override { return std::string(); }
    std::string getChecksum(unsigned) const override { return std::string(); }
    unsigned getFileNameCount() const override { return 0; }
    void readFromIni(const IniFile* ini) override;
    void writeToIni(IniFile* ini) const override;
    // A child name the table lacks is skipped and logged.
    void link(std::map<std::string, IPackage*>* table) override;

    const std::vector<std::string>& getChildNames() const { return childNames; }

private:
    std::vector<std::string> childNames;
    std::vector<IPackage*> children;
};

class LeafPackage : public IPackage {
public:
    explicit LeafPackage(const IniFile* ini);

    IPackage* getChild(unsigned) const override { return nullptr; }
    unsigned getChildrenCount() const override { return 0; }
    std::string getMirror(int index) const override;
    std::string getPrefixForMirror(int index) const override;
    int getMirrorCount() const override;
    std::string getFileName(unsigned index) const override;
    std::string getChecksum(unsigned index) const override;
    unsigned getFileNameCount() const override;
    void readFromIni(const IniFile* ini) override;
    void writeToIni(IniFile* ini) const override;
    void link(std::map<std::string, IPackage*>*) override {}

private:
    std::vector<std::string> mirrors;
    std::vector<std::string> mirrorPrefixes;
    std::vector<std::string> fileNames;
    std::vector<std::string> checksums;
    std::string suffix;
};

// "TERRAIN", "BACKGROUND", "DATA"; every other word (case-sensitive) is META.
IPackage::Type StringToPkgType(const std::string& word);
std::string PkgTypeToString(IPackage::Type type);

// A "$"-joined list: split at every "$", an empty last entry dropped; and its inverse.
std::vector<std::string> splitPackageList(const std::string& value);
std::string joinPackageList(const std::vector<std::string>& entries);

// Calls link(table) on every descriptor, in name order.
void linkPackages(std::map<std::string, IPackage*>* table);

// "January".."December" for 1..12, "???" otherwise.
std::string getNameOfMonth(int month);
