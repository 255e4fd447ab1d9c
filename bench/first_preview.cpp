// The first preview a user waits for after installing: a process that has made no FFT plan yet and
// whose cache folder holds no FFTW wisdom, rendering a 20 s stereo sample at 48 kHz through a 6 s
// stereo response, both read from their files (the size of the longest preview). Then the same
// preview once the plans of that size are measured, and the first preview of the next start,
// which finds them in the wisdom file. Beside the first, the first preview of another size (a
// shorter sample) while the first size is still being measured. Prints each figure in seconds
// beside its goal.
#include "devicemap/ScratchFolder.h"
#include "editor/preview/IRPreviewClip.h"
#include "editor/preview/IRPreviewFFTPlans.h"
#include "editor/preview/IRPreviewRenderResult.h"
#include "platform/AppPaths.h"
#include "PreviewBenchAudio.h"
#include "preview/PreviewTestSupport.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ostrel;
using Clock = std::chrono::steady_clock;
using benchaudio::rate;

double renderSeconds(const IRPreviewRenderInput& input)
{
    const auto start = Clock::now();
    auto result = renderPreview(input, [] { return true; });
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result)
        std::fprintf(stderr, "first_preview: the preview did not render\n");
    return result ? taken : -1.0;
}

// One process's first preview, in a child so that it starts with no plan made; its figures
// come back through a pipe.
struct Figures {
    double first = -1;
    double otherSizeWhileMeasuring = -1; // negative too when the first size was measured already
    double measured = -1;
};

bool inFreshProcess(const IRPreviewRenderInput& input, const IRPreviewRenderInput& otherSize,
                    const std::filesystem::path& wisdom, Figures& figures)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        IRPreviewFFTPlans::useWisdomFile(wisdom);
        Figures found;
        found.first = renderSeconds(input);
        if (!IRPreviewFFTPlans::finishMeasuring(0.0))
            found.otherSizeWhileMeasuring = renderSeconds(otherSize);
        if (IRPreviewFFTPlans::finishMeasuring(120.0))
            found.measured = renderSeconds(input);
        const bool written = ::write(fds[1], &found, sizeof found) == ssize_t(sizeof found);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    const bool read = child > 0 && ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && figures.first >= 0 && figures.measured >= 0;
}

} // namespace

int main()
{
    testsupport::ScratchFolder folder;
    const auto sample = folder / "Long.wav";
    const auto response = folder / "P0-07.wav";
    previewtest::writeBytes(
        sample, previewtest::wavBytes(benchaudio::longSample(previewSampleSeconds), rate, previewtest::SampleFormat::pcm24));
    previewtest::writeWav(response, benchaudio::longResponse(), rate);
    // 12 s instead of 20: a transform size of its own.
    const auto shorter = folder / "Shorter.wav";
    previewtest::writeBytes(shorter,
                            previewtest::wavBytes(benchaudio::longSample(12.0), rate, previewtest::SampleFormat::pcm24));
    const IRPreviewRenderInput input{sample, response, rate, 0.35, {}, {}};
    const IRPreviewRenderInput otherSize{shorter, response, rate, 0.35, {}, {}};
    const auto wisdom = AppPaths::underRoot(folder.path()).fftWisdomFile();

    Figures installed, next;
    if (!inFreshProcess(input, otherSize, wisdom, installed) || !inFreshProcess(input, otherSize, wisdom, next)) {
        std::fprintf(stderr, "first_preview: a preview process failed\n");
        return 1;
    }
    const auto verdict = [](double seconds, double goal) { return seconds >= 0 && seconds <= goal ? "met" : "not met"; };
    std::printf("First preview after installing (no plan, no wisdom): %.3f s (goal <= 1.0, %s)\n", installed.first,
                verdict(installed.first, 1.0));
    if (installed.otherSizeWhileMeasuring >= 0)
        std::printf("First preview of another size while the first is measured: %.3f s (goal <= 1.0, %s)\n",
                    installed.otherSizeWhileMeasuring, verdict(installed.otherSizeWhileMeasuring, 1.0));
    else
        std::printf("First preview of another size while the first is measured: not timed, the first size was "
                    "measured before it began (goal <= 1.0, not met)\n");
    std::printf("The same preview once its size is measured: %.3f s\n", installed.measured);
    std::printf("First preview of the next start (plans from the wisdom file): %.3f s (goal <= 1.0, %s)\n",
                next.first, verdict(next.first, 1.0));
    return 0;
}
