// The aircraft manager on the null device: the profile file, the setup window's buttons, export and
// import with merging.
#include "aircraft/AircraftManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <irrlicht.h>

#include <filesystem>
#include <map>
#include <vector>

#include "AircraftTestContext.h"
#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "aircraft/Aircraft.h"
#include "aircraft/EngineSensorIndication.h"
#include "aircraft/EngineSensorsConfigurator.h"
#include "common/IniFile.h"
#include "core/IScreenServices.h"
#include "core/IniEditor.h"
#include "common/IniIterator.h"
#include "gui/ComboBox.h"
#include "gui/CMBox.h"
#include "gui/IniEditorGUIElement.h"
#include "gui/InputSystem.h"

using namespace irr;

namespace {

// The profile file a fresh installation writes.
const char* const kFirstStart =
    "aircraftCount = 1\ncurrentAircraft = 0\n\n[A0]\nListCount = 0\nName = Default\nVbe = 55\nVbg = 60\n"
    "Vfe = 100\nVne = 200\nVno = 120\nVs = 55\nVso = 45\nVsse = -1\ninverseGlideRatio = 9.35\nicaoAddress = -1\n";

// Three profiles whose links 100, 200 and 300 prefix their sensor sections. Each sensor is named
// after its profile, so a test can tell whose section it reads. Only "One" has a checklist,
// "Start", with the items a and b.
const char* const kThree =
    "aircraftCount = 3\ncurrentAircraft = 2\n\n"
    "[A0]\nName = One\nVso = 41\nListCount = 1\nL0.Name = Start\nL0 = a|b\nengineSensorLink = 100\n\n"
    "[A1]\nName = Two\nVso = 42\nListCount = 0\nengineSensorLink = 200\n\n"
    "[A2]\nName = Three\nVso = 43\nListCount = 0\nengineSensorLink = 300\n\n"
    "[100.ThcSensor0]\nname = CHT-one\n\n[200.ThcSensor0]\nname = CHT-two\n\n[300.ThcSensor0]\nname = CHT-three\n";

// Gives each test a folder of its own, a null device and a context built on both. The member order
// matters: context uses dir and null, so it must come after them and be destroyed before them.
struct AircraftManagerTest : ::testing::Test {
    TempDir dir;
    NullDevice null;
    AircraftTestContext context{null.device, dir.path()};

    // Writes the profile file first, because the manager is built on what lies in the folder. A
    // null file leaves the data folder empty. The test owns the manager, while the context holds
    // only a plain pointer to it.
    std::unique_ptr<AircraftManager> start(const char* file) {
        if (file != nullptr) dir.write("data/aircrafts.ini", file);
        else std::filesystem::create_directories(dir / "data");
        auto manager = std::make_unique<AircraftManager>(&context);
        context.aircraftManager = manager.get();
        return manager;
    }
    // The manager belongs to the test body and is gone by now, so the context must not keep its
    // pointer while it is destroyed itself.
    ~AircraftManagerTest() override { context.aircraftManager = nullptr; }

    // Hands the event straight to the manager, without a mouse or the device's event queue. A null
    // button fails the test, but ASSERT only leaves this helper, so the test body runs on.
    static void click(AircraftManager& manager, gui::IGUIElement* button) {
        ASSERT_NE(button, nullptr);
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = button;
        manager.processEvent(event);
    }
    // Selects the row and then sends the change event by hand, so the manager reacts as it does to
    // a user's choice.
    static void choose(AircraftManager& manager, int row) {
        manager.getAircraftList()->setSelected(row);
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_COMBO_BOX_CHANGED;
        event.GUIEvent.Caller = manager.getAircraftList();
        manager.processEvent(event);
    }
    // Walks the whole element tree on each call, so the result shows the message boxes that exist
    // at that moment. Fetch it again after closing one.
    std::vector<CMBox*> boxes() {
        std::vector<gui::IGUIElement*> all;
        collect(null.root(), all);
        std::vector<CMBox*> found;
        for (gui::IGUIElement* e : all)
            if (auto* box = dynamic_cast<CMBox*>(e)) found.push_back(box);
        return found;
    }
    static std::vector<std::string> names(AircraftManager& manager) {
        std::vector<std::string> n;
        for (int i = 0; i < manager.getAircraftCount(); ++i) n.push_back(manager.getAircraft(i)->name);
        return n;
    }
    // Reads the file anew each time, which lets a test tell what was saved from what the manager
    // holds in memory.
    std::string disk() { return TempDir::read(dir / "data/aircrafts.ini"); }
};

}  // namespace

// Loads the default profile, then tries to delete it. As it is the only one, the manager answers
// with a single error box instead of a question, and the profile survives closing it.
TEST_F(AircraftManagerTest, FreshInstallKeepsItsLastProfile) {
    auto manager = start(kFirstStart);
    ASSERT_EQ(names(*manager), std::vector<std::string>{"Default"});
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 0);
    const Aircraft* current = manager->getAircraft(0);
    EXPECT_EQ((std::vector<int>{current->Vso, current->Vs, current->Vfe, current->Vno, current->Vne}),
              (std::vector<int>{45, 55, 100, 120, 200}));
    // An exact comparison works here because the file's text and the literal both give the double
    // nearest to 9.35.
    EXPECT_EQ(current->inverseGlideRatio, 9.35);
    AircraftValues values;
    ASSERT_TRUE(manager->getCurrentAircraftValues(values));
    EXPECT_EQ(values.Vno, 120);

    manager->setSetupVisible();
    ASSERT_TRUE(manager->isSetupVisible());
    EXPECT_EQ(manager->getAircraftList()->getSelected(), 0);
    click(*manager, manager->getDeleteButton());
    ASSERT_EQ(boxes().size(), 1u);
    boxes()[0]->OnPositive();  // the error box's OK
    EXPECT_EQ(names(*manager), std::vector<std::string>{"Default"});
    EXPECT_TRUE(boxes().empty());
}

// Deletes the same profile twice, first undone by Cancel and then kept by OK, to separate changes
// in memory from those on disk.
TEST_F(AircraftManagerTest, DeleteConfirmCancelAndOk) {
    auto manager = start(kThree);
    manager->setSetupVisible();
    EXPECT_EQ(manager->getAircraftList()->getSelected(), 2);  // the current profile's row
    // Our own list box: its drop-down rows are as tall as the box.
    auto* list = dynamic_cast<ComboBox*>(manager->getAircraftList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemHeight(), list->getAbsolutePosition().getHeight());
    EXPECT_GT(list->getItemHeight(), 0);
    choose(*manager, 1);
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 1);
    click(*manager, manager->getDeleteButton());
    ASSERT_EQ(boxes().size(), 1u);
    boxes()[0]->OnPositive();
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"One", "Three"}));
    // Deleting the current profile at index 1 sets the index back to 0, not to "Three", which has
    // moved into its place.
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 0);
    // The sensor section goes from the file in memory as soon as the deletion is confirmed, before
    // any save.
    EXPECT_FALSE(manager->getAircraftFile()->isSectionAvailable("200.ThcSensor0"));

    // Cancel: everything comes back from disk, the current index too.
    click(*manager, manager->getCancelButton());
    EXPECT_FALSE(manager->isSetupVisible());
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 2);
    // Neither the confirmed deletion nor Cancel rebuilds the panels; that is left to OK.
    EXPECT_EQ(context.screenRecord.reloads, 0);

    // Delete profile 1 of 3 again, choose the last, OK: two sections on disk, panels rebuilt.
    manager->setSetupVisible();
    choose(*manager, 1);
    click(*manager, manager->getDeleteButton());
    boxes()[0]->OnPositive();
    // With "Two" gone, row 1 is "Three".
    choose(*manager, 1);
    click(*manager, manager->getOkButton());
    EXPECT_FALSE(manager->isSetupVisible());
    EXPECT_EQ(context.screenRecord.reloads, 1);
    const IniFile saved(dir / "data/aircrafts.ini");
    EXPECT_EQ(saved.get("", "aircraftCount"), "2");
    EXPECT_EQ(saved.get("", "currentAircraft"), "1");
    // Profile sections are numbered by position, so "Three" moves from A2 to A1 and no A2 may stay
    // behind. Its sensor sections hang on the link 300, which does not change, so they keep their
    // names.
    EXPECT_EQ(saved.get("A1", "Name"), "Three");
    EXPECT_EQ(saved.get("A1", "engineSensorLink"), "300");
    EXPECT_FALSE(saved.isSectionAvailable("A2"));
    EXPECT_FALSE(saved.isSectionAvailable("200.ThcSensor0"));
    EXPECT_EQ(saved.get("300.ThcSensor0", "name"), "CHT-three");
    EXPECT_EQ(manager->getAircraft(manager->getCurrentAircraftIndex())->Vso, 43);
    // Indication 12 takes its name from the ThcSensor0 section of the profile's link, which shows
    // that the remaining profile still reads its own sensors.
    EXPECT_EQ(manager->getAircraft(1)->indications[12]->getName(), L"CHT-three");
}

// The question names the profile, and the deleted profile leaves no section behind: also the
// standard set's section of the analog slot no input reads, which a new profile copies.
TEST_F(AircraftManagerTest, DeletingAProfileNamesItAndLeavesNoSectionOfIt) {
    // Adds two more sections for "Two" and one for "Three" in the same analog slot. The temporary
    // string lives until start returns, and start has written it to disk by then.
    auto manager = start((std::string(kThree) + "\n[200.AnalogSensor9]\nname = Wideband\n\n"
                                                "[200.CounterSensor1]\nname = Fuel\n\n[300.AnalogSensor9]\nname = kept\n")
                             .c_str());
    manager->setSetupVisible();
    choose(*manager, 1);
    click(*manager, manager->getDeleteButton());
    ASSERT_EQ(boxes().size(), 1u);
    // The box breaks its text where blanks were.
    EXPECT_EQ(shownBoxesWhere(null.root(),
                              [](std::wstring t) {
                                  std::replace(t.begin(), t.end(), L'\n', L' ');
                                  return t == L"Do you really want to delete the aircraft profile \"Two\"?";
                              })
                  .size(),
              1u);
    boxes()[0]->OnPositive();
    click(*manager, manager->getOkButton());
    const IniFile saved(dir / "data/aircrafts.ini");
    std::vector<std::string> left;
    std::unique_ptr<IniIterator> it(saved.createNewIterator());
    // Looks for the prefix "200." in the saved file instead of asking for known names, so a
    // section of any sensor kind left behind is found. Comparing lists makes a failure print the
    // names.
    for (; it->isSectionAvail(); it->gotoNextSection())
        if (it->getCurrentSection().rfind("200.", 0) == 0) left.push_back(it->getCurrentSection());
    EXPECT_EQ(left, std::vector<std::string>{});
    // Slot 9 exists for "Three" as well. Deletion must go by the link and not by the sensor name,
    // or this section would be lost too.
    EXPECT_EQ(saved.get("300.AnalogSensor9", "name"), "kept");
    EXPECT_EQ(saved.get("100.ThcSensor0", "name"), "CHT-one");
}

TEST_F(AircraftManagerTest, AConfirmationOnlyActsThroughItsOwnBox) {
    auto manager = start(kThree);
    manager->setSetupVisible();
    click(*manager, manager->getDeleteButton());  // the confirmation waits
    ASSERT_EQ(boxes().size(), 1u);
    CMBox* confirmation = boxes()[0];
    // Answering no leaves all three profiles, and from then on no confirmation is waiting.
    confirmation->OnNegative();
    EXPECT_EQ(manager->getAircraftCount(), 3);
    // A yes event of some other element removes nothing.
    SEvent yes{};
    yes.EventType = EET_GUI_EVENT;
    yes.GUIEvent.EventType = gui::EGET_MESSAGEBOX_YES;
    // The event type is that of a yes, but the caller is the OK button, so the manager must check
    // who sent it.
    yes.GUIEvent.Caller = manager->getOkButton();
    manager->processEvent(yes);
    EXPECT_EQ(manager->getAircraftCount(), 3);
}

// A round trip: what the export gives, a replacing import takes back without changing names,
// current index or text.
TEST_F(AircraftManagerTest, ExportThenReplaceImportChangesNothing) {
    auto manager = start(kThree);
    const std::string text = manager->exportData();
    EXPECT_EQ(disk(), kThree);  // the export writes nothing
    manager->importData(text, false);
    EXPECT_EQ(manager->exportData(), text);
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 2);
    // The file is compared with the exported text, not with kThree. Before the import the disk
    // still held kThree, so this also proves that the import saves.
    EXPECT_EQ(IniFile(dir / "data/aircrafts.ini").toString(), text);
    // The one reload comes from the import, since exporting rebuilds nothing.
    EXPECT_EQ(context.screenRecord.reloads, 1);
}

// Profiles are matched by name: "One" is merged into the existing one, while "Four" and "Five" are
// added at the end in their incoming order.
TEST_F(AircraftManagerTest, MergeAddsChecklistsAndNewProfilesWithTheirOwnSections) {
    auto manager = start(kThree);
    // "One" again with one checklist it has and one it lacks; a new "Four" whose link collides
    // with "Two"'s; a new "Five" without engine sections.
    manager->importData("aircraftCount = 3\ncurrentAircraft = 0\n"
                        "[A0]\nName = One\nListCount = 2\nL0.Name = Start\nL0 = x\nL1.Name = Landing\nL1 = flaps|gear\n"
                        "engineSensorLink = 999\n"
                        "[A1]\nName = Four\nVso = 44\nListCount = 0\nengineSensorLink = 200\n"
                        "[A2]\nName = Five\nVso = 45\nListCount = 0\nengineSensorLink = 555\n"
                        "[200.ThcSensor0]\nname = CHT-four\n",
                        true);
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"One", "Two", "Three", "Four", "Five"}));
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 2);  // the own index stays
    const Aircraft* one = manager->getAircraft(0);
    ASSERT_EQ(one->getCheckListCount(), 2);
    // Both sides have a checklist called "Start". The incoming item x is dropped and a and b stay;
    // only "Landing" is new and gets added.
    EXPECT_EQ(one->checkLists[0].items, (std::vector<std::string>{"a", "b"}));  // the own list stays
    EXPECT_EQ(one->checkLists[1].name, "Landing");
    EXPECT_EQ(one->checkLists[1].items, (std::vector<std::string>{"flaps", "gear"}));

    Aircraft* four = manager->getAircraft(3);
    Aircraft* five = manager->getAircraft(4);
    EXPECT_NE(four->engineSensorLink, "200");
    // Link 555 collides with nothing and is still replaced, so a new profile does not keep its
    // incoming link in either case.
    EXPECT_NE(five->engineSensorLink, "555");
    EXPECT_NE(four->engineSensorLink, five->engineSensorLink);
    EXPECT_EQ(four->indications[12]->getName(), L"CHT-four");  // its own sections came along
    // "Five" brought no sensor section, so its indication falls back to the built-in name and not
    // to that of another profile.
    EXPECT_EQ(five->indications[12]->getName(), L"CHT1");      // none: the built-in ones
    EXPECT_EQ(manager->getAircraft(1)->indications[12]->getName(), L"CHT-two");

    // Deleting the profile whose incoming link collided keeps the other's sections.
    manager->removeAircraft(3);
    EXPECT_EQ(manager->getAircraftFile()->get("200.ThcSensor0", "name"), "CHT-two");
    // The merge was saved.
    EXPECT_EQ(IniFile(dir / "data/aircrafts.ini").get("", "aircraftCount"), "5");
}

// The file holds two profiles under a wrong count. Negative, overflowing and far too large counts
// give the two that are present, whereas text that is no number counts as 0.
TEST_F(AircraftManagerTest, DamagedCountsTakeTheProfilesPresent) {
    struct Case {
        const char* count;
        size_t profiles;
    };
    for (const Case& c : {Case{"-1", 2}, Case{"99999999999999999999", 2}, Case{"1001", 2}, Case{"x", 0}}) {
        auto manager = start((std::string("aircraftCount = ") + c.count +
                              "\n[A0]\nName = a\nengineSensorLink = 1\n[A1]\nName = b\nengineSensorLink = 2\n")
                                 .c_str());
        EXPECT_EQ(names(*manager).size(), c.profiles) << c.count;
        manager->saveAircrafts(false);
        // Saving writes the number of profiles really loaded, so the damaged count does not
        // survive: "1001" becomes "2" and "x" becomes "0".
        EXPECT_EQ(manager->getAircraftFile()->get("", "aircraftCount"), std::to_string(c.profiles));
    }
}

TEST_F(AircraftManagerTest, FailedSaveSaysSoAndKeepsTheProfiles) {
    auto manager = start(kThree);
    manager->setSetupVisible();
    // Picks a profile other than the stored current one, so the last check can tell a kept choice
    // from a reload.
    choose(*manager, 0);
    // The file has to go first, as a folder cannot be created under a name that is taken. With the
    // folder in place, the save cannot write its file.
    std::filesystem::remove(dir / "data/aircrafts.ini");
    std::filesystem::create_directories(dir / "data/aircrafts.ini");  // a folder where the file goes
    click(*manager, manager->getOkButton());
    ASSERT_EQ(context.screenRecord.messages.size(), 1u);
    // Just one message appears; it names the file that could not be written and is shown in red.
    EXPECT_NE(context.screenRecord.messages[0].find("data/aircrafts.ini"), std::string::npos);
    EXPECT_EQ(context.screenRecord.colours[0], IScreenServices::RED);
    EXPECT_EQ(names(*manager), (std::vector<std::string>{"One", "Two", "Three"}));
    // The failed save neither reloads from disk, which would give index 2, nor drops a profile.
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 0);
}

// Starts without a profile file. The index stays 0 although no profile has it, so callers must
// expect null from getAircraft and false from getCurrentAircraftValues.
TEST_F(AircraftManagerTest, NoProfilesAtAll) {
    auto manager = start(nullptr);
    EXPECT_EQ(manager->getAircraftCount(), 0);
    EXPECT_EQ(manager->getCurrentAircraftIndex(), 0);
    EXPECT_EQ(manager->getAircraft(0), nullptr);
    AircraftValues values;
    EXPECT_FALSE(manager->getCurrentAircraftValues(values));
    manager->setSetupVisible();
    // Edit has no profile to work on and must simply return; the help button works all the same.
    click(*manager, manager->getEditButton());  // nothing to edit
    click(*manager, manager->getHelpButton());
    EXPECT_EQ(context.screenRecord.helpPages, std::vector<std::string>{"AircraftData.hti"});
}

// Follows one sensor form from the setup window through the engine window to the file in memory,
// then checks that Cancel throws the edit away.
TEST_F(AircraftManagerTest, EngineWindowEditsTheSelectedProfilesSections) {
    auto manager = start(kThree);
    EngineSensorsConfigurator* engine = manager->getEngineSensorWindow();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->isVisible());
    for (unsigned k = 0; k < EngineSensorsConfigurator::buttonCount; ++k) EXPECT_NE(engine->getButton(k), nullptr) << k;
    ASSERT_NE(engine->getCloseButton(), nullptr);
    manager->setSetupVisible();
    choose(*manager, 1);
    click(*manager, manager->getEngineSensorsButton());
    ASSERT_TRUE(engine->isVisible());
    EXPECT_EQ(std::wstring(engine->getTitle()->getText()), L"Engine Sensor Configuration for Aircraft: Two");

    // "bC2" opens the counter form over 200.CounterSensor1; its OK writes the file in memory only.
    SEvent press{};
    press.EventType = EET_GUI_EVENT;
    press.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    press.GUIEvent.Caller = engine->getButton(21);
    engine->OnEvent(press);
    // The button window hides while the form is open and comes back once the form is closed with
    // OK.
    EXPECT_FALSE(engine->getWindow()->isVisible());
    std::vector<gui::IGUIElement*> all;
    collect(engine, all);
    IniEditorGUIElement* form = nullptr;
    // The form sits somewhere below the engine window in the element tree, so it is found by its
    // type.
    for (gui::IGUIElement* e : all)
        if (auto* f = dynamic_cast<IniEditorGUIElement*>(e)) form = f;
    ASSERT_NE(form, nullptr);
    auto* editor = static_cast<IniEditor*>(form->getForm());
    SEvent ok{};
    ok.EventType = EET_GUI_EVENT;
    ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    ok.GUIEvent.Caller = editor->getOkButton();
    form->OnEvent(ok);
    EXPECT_TRUE(engine->getWindow()->isVisible());
    // kThree has no such section, so the value can only come from the form that was confirmed
    // untouched.
    EXPECT_EQ(manager->getAircraftFile()->get("200.CounterSensor1", "ticksPerRevolution"), "1");
    // Confirming the form leaves the disk alone; only the OK of the setup window would save.
    EXPECT_EQ(disk(), kThree);

    // The back key's Cancel of the setup window replaces the file and closes this window; the
    // window never touches the old file (ASan watches).
    click(*manager, manager->getCancelButton());
    EXPECT_FALSE(engine->isVisible());
    // Cancel goes back to the file on disk, which never had this section.
    EXPECT_FALSE(manager->getAircraftFile()->isSectionAvailable("200.CounterSensor1"));
    // An index without a profile opens nothing.
    engine->activate(manager->getAircraftFile(), -1);
    EXPECT_FALSE(engine->isVisible());
}

// Opens the profile form and confirms it with no change. The ratio must come back as 9.35 and not
// cut to a whole number.
TEST_F(AircraftManagerTest, ProfileFormKeepsAnUntouchedFractionalGlideRatio) {
    auto manager = start(kFirstStart);
    Aircraft* profile = manager->getAircraft(0);
    IniEditor form(&context, "A0", profile->buildEditSpec(), "AircraftData.hti");
    form.edit(manager->getAircraftFile());
    SEvent ok{};
    ok.EventType = EET_GUI_EVENT;
    ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    ok.GUIEvent.Caller = form.getOkButton();
    form.processEvent(ok);
    ASSERT_TRUE(form.lastSuccess());
    EXPECT_EQ(manager->getAircraftFile()->get("A0", "inverseGlideRatio"), "9.35");
    EXPECT_EQ(manager->getAircraftFile()->get("A0", "Name"), "Default");
    // Reads the stored text back into the profile, so writing and parsing are both covered.
    profile->readFromIni(manager->getAircraftFile(), "A0");
    EXPECT_EQ(profile->inverseGlideRatio, 9.35);
}

// Each case types speeds into the profile form and presses OK. Either all typed values are stored
// or one box explains the refusal and the file stays as it was.
TEST_F(AircraftManagerTest, ProfileFormSavesNoSpeedThatWasNotEnteredNorOutOfOrder) {
    // The input layer drops letters from a number field; typed over the marked number, they
    // leave it empty.
    InvalidIntDetector digits;
    const std::wstring letters = filterText(digits, L"abc");
    ASSERT_EQ(letters, L"");
    const std::wstring order = L"Error: These speeds are out of order:";
    // Maps field keys to the text typed into them; fields not named keep the values of
    // kFirstStart.
    struct Case {
        const char* name;
        std::map<std::string, std::wstring> typed;
        std::wstring message;  // empty: stored
    };
    // The starting speeds are Vso 45, Vs 55, Vfe 100, Vno 120 and Vne 200. A Vne of 90 is thus
    // below both Vno and Vfe and gives two lines in one message. Vno must be strictly below Vne,
    // so 200 against 200 is refused, while Vso may equal Vs and Vfe may equal Vne. Values of 0 and
    // -1 count as not set and are not compared.
    const Case cases[] = {
        {"letters in Vso",
         {{"Vso", letters}},
         L"Error: Vso (stall speed in landing config, lower end of white arc) [knots] holds no number; its previous "
         L"value 45 is kept."},
        {"Vne below Vno (and so below Vfe)",
         {{"Vne", L"90"}},
         order + L"\nVno (120) must be below Vne (90).\nVfe (100) must not be above Vne (90)."},
        {"Vso above Vs", {{"Vso", L"56"}}, order + L"\nVso (56) must not be above Vs (55)."},
        {"Vno at Vne", {{"Vno", L"200"}}, order + L"\nVno (200) must be below Vne (200)."},
        {"Vso at Vs and Vfe at Vne", {{"Vso", L"55"}, {"Vfe", L"200"}}, L""},
        {"unset speeds take no part", {{"Vso", L"0"}, {"Vne", L"-1"}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes the starting file again and builds a new manager, so values stored by
        // one case do not reach the next.
        auto manager = start(kFirstStart);
        IniFile* file = manager->getAircraftFile();
        // The whole file as text, so that a refused form can be shown to have changed nothing, not
        // even in another field.
        const std::string before = file->toString();
        Aircraft* profile = manager->getAircraft(0);
        const std::unique_ptr<IniEditor> form = profile->makeEditForm("A0");
        form->edit(file);
        for (int i = 0; i < form->getRecordCount(); ++i) {
            const auto typed = c.typed.find(form->getRecord(i).key);
            if (typed == c.typed.end()) continue;
            gui::IGUIElement* box = form->getElement(i);
            box->setText(typed->second.c_str());
            // The change event is sent by hand after setText, so the form learns of the new text
            // as it does when a user types.
            SEvent changed{};
            changed.EventType = EET_GUI_EVENT;
            changed.GUIEvent.EventType = gui::EGET_EDITBOX_CHANGED;
            changed.GUIEvent.Caller = box;
            form->processEvent(changed);
        }
        SEvent ok{};
        ok.EventType = EET_GUI_EVENT;
        ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        ok.GUIEvent.Caller = form->getOkButton();
        form->processEvent(ok);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes().empty());
            ASSERT_TRUE(form->lastSuccess());
            for (const auto& typed : c.typed)
                EXPECT_EQ(file->get("A0", typed.first), std::string(typed.second.begin(), typed.second.end()));
            continue;
        }
        // Exactly one box carries the whole message; several broken rules share it instead of
        // opening a box each.
        EXPECT_EQ(boxesSaying(null.root(), c.message).size(), 1u);
        // A refused form stays open, so the user can correct the value.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(file->toString(), before);
        // Closes the boxes, because the device outlives the case and the next one may expect none.
        // The loop runs over a copied list, so closing a box does not disturb it.
        for (CMBox* box : boxes()) box->OnPositive();
    }
}
