#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace ostrel::testsupport {

// What this process writes to one of its standard streams (STDOUT_FILENO, STDERR_FILENO) while the
// object lives, libraries' own writes included: the descriptor itself goes to a scratch file and
// comes back when the object goes.
class OutputCapture {
public:
    explicit OutputCapture(int descriptor) : descriptor_(descriptor)
    {
        flush();
        saved_ = ::dup(descriptor_);
        file_ = std::tmpfile();
        if (saved_ >= 0 && file_)
            ::dup2(::fileno(file_), descriptor_);
    }
    ~OutputCapture()
    {
        if (saved_ >= 0) {
            flush();
            ::dup2(saved_, descriptor_);
            ::close(saved_);
        }
        if (file_)
            std::fclose(file_);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    bool isCapturing() const { return saved_ >= 0 && file_ != nullptr; }

    // Everything written so far.
    std::string text()
    {
        flush();
        std::string captured;
        if (!file_)
            return captured;
        char buffer[4096];
        for (off_t at = 0;;) {
            const auto n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            captured.append(buffer, size_t(n));
            at += n;
        }
        return captured;
    }

private:
    void flush() const { std::fflush(descriptor_ == STDERR_FILENO ? stderr : stdout); }

    int descriptor_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

} // namespace ostrel::testsupport
