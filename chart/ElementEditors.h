#pragma once
// The modal editor of a user-made chart element: one or more settings forms over an in-memory
// INI file that holds the element's keys. Nothing reaches the chart until the last form is
// confirmed; then the whole file goes to the chart container, which saves it as the element's
// file and files the element. Cancel, a screen change or a stopped device leave the chart as it
// was.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/ElementForm.h"

namespace irr {
struct SEvent;
}
class Context;
class IChart;
class IniEditor;
class IniFile;
struct ChartPosition;

class ElementEditor {
public:
    enum class End {
        COMMITTED,       // the element was added or replaced
        CANCELLED,       // a form was closed without confirming it
        ABORTED,         // a screen change closed the forms
        DEVICE_STOPPED,  // the program is ending
        NO_ELEMENT,      // the id to edit names no user-made element: no form was shown
    };

    // Root keys every edit sets after the stored element has written itself (forms that use
    // "type" for something else set the file's "Type" this way).
    using RootKeys = std::vector<std::pair<std::string, std::string>>;

    // forms: the editor's forms in the order events are offered to them; the first one opens on
    // the root section. usesPosition: a map position given to run fills "Long" and "Lat".
    ElementEditor(Context* context, std::vector<ElementForm> forms, bool usesPosition, RootKeys ownRootKeys = {});
    virtual ~ElementEditor();
    ElementEditor(const ElementEditor&) = delete;
    ElementEditor& operator=(const ElementEditor&) = delete;

    // Runs the editor until it ends. isNew false: the element under elementIndex (a user-made
    // element's negative id) is shown and replaced on commit.
    End run(IChart* chart, bool isNew, int elementIndex, const ChartPosition* position);

    // A count typed into a form: a base-10 integer from the text's start; no number and
    // negative numbers give 0, numbers beyond the int range the largest int.
    static int parseCount(const std::string& text);

protected:
    // The form with this index was confirmed: open the next form with open(), or return true to
    // commit. A single form commits.
    virtual bool onConfirmed(std::size_t form);
    // The working file once the stored element has written itself and the own root keys are
    // set, before the first form opens; and again just before it is committed: keys a form shows
    // that the element keeps elsewhere are moved in and out here.
    virtual void prepareFile() {}
    virtual void finishFile() {}
    // Shows a form on a section of the working file.
    void open(std::size_t form, const std::string& section);
    IniFile& file() { return *ini; }

private:
    void handleEvent(const irr::SEvent& event);
    void commit();
    void cancelAll();
    bool anyFormVisible() const;

    Context* context;
    std::vector<ElementForm> tables;
    bool usesPosition;
    RootKeys ownRootKeys;
    std::vector<std::unique_ptr<IniEditor>> forms;
    std::unique_ptr<IniFile> ini;
    // The edit in progress.
    IChart* chart = nullptr;
    bool isNew = true;
    int elementIndex = 0;
    bool done = false;
    End end = End::CANCELLED;
};
