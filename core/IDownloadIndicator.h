#pragma once
// The download progress display of the package manager, as far as the screen layout below it
// needs to know: the message box keeps clear of it.
class IDownloadIndicator {
public:
    virtual ~IDownloadIndicator() = default;
    // The top row of the download progress display; the screen height while none is shown.
    virtual int getDownloadIndicationY() const = 0;
};
