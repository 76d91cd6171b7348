#pragma once
// An opaque per-thread handle for code that may need thread-bound platform data. The desktop has
// none, so it always holds null here.
class ThreadInfo {
public:
    explicit ThreadInfo(void* handle) : handle(handle) {}
    ~ThreadInfo() {}  // the handle is not ours to free

    void* handle;
};
