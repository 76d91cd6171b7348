#pragma once
// The receivers of a radio unit (software-defined radio dongles or the radios of the Mirvak unit)
// and what each one listens to. The sensor that drives the radios registers its manager as the
// active one with the sensor manager; the main menu's radios window assigns the uses, and the
// owning sensor calls Update every frame and reads the records. All on the GUI thread.
#include <cstdint>

class ISensorData;

class IRadioManager {
public:
    // What a receiver is used for.
    enum ReceiverCapability { OFF = 0, ADSB_1090 = 1, ILS_LOCALIZER = 2, ILS_GLIDESLOPE = 3, UAT_978 = 4 };

    virtual ~IRadioManager() = default;
    virtual int getRadioCount() = 0;
    // What receiver index can be used for (a bit set of the source's own); 0 out of range.
    virtual uint64_t getReceiverCapabilities(int index) = 0;
    // Switches receiver index to a use on a frequency in Hz; may block for seconds.
    virtual void setUsedReceiverCapability(int index, ReceiverCapability use, uint64_t frequencyHz) = 0;
    // OFF when out of range or idle.
    virtual ReceiverCapability getUsedCapability(int index) = 0;
    // The frequency receiver index is tuned to, in Hz; 0 out of range.
    virtual uint64_t getUsedFrequency(int index) = 0;
    virtual unsigned getReceiverDataTypeCount(int index) = 0;
    // The receiver's n-th record, or null; the manager keeps it.
    virtual ISensorData* getReceiverData(int index, unsigned n) = 0;
    // Whether that record stands for the present (a manager that drops a record once its
    // receiver falls silent: while it has one).
    virtual bool isReceiverDataCurrent(int index, unsigned n) { return getReceiverData(index, n) != nullptr; }
    // Per-frame work.
    virtual void Update() = 0;
};
