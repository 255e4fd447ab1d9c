// The first preview a user waits for after installing: a process that has made no FFT plan yet and
// whose cache folder holds no FFTW wisdom, rendering a 20 s stereo sample at 48 kHz through a 6 s
// stereo response, both read from their files (the size of the longest preview). Then the same
// preview once the plans of that size are measured, and the first preview of the next start,
// which finds them in the wisdom file. Prints each figure in seconds beside its goal.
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
bool inFreshProcess(const IRPreviewRenderInput& input, const std::filesystem::path& wisdom, double& first,
                    double& measured)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        IRPreviewFFTPlans::useWisdomFile(wisdom);
        double figures[2] = {renderSeconds(input), -1.0};
        if (IRPreviewFFTPlans::finishMeasuring(120.0))
            figures[1] = renderSeconds(input);
        const bool written = ::write(fds[1], figures, sizeof figures) == ssize_t(sizeof figures);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    double figures[2] = {-1.0, -1.0};
    const bool read = child > 0 && ::read(fds[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    first = figures[0];
    measured = figures[1];
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && first >= 0 && measured >= 0;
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
    const IRPreviewRenderInput input{sample, response, rate, 0.35, {}, {}};
    const auto wisdom = AppPaths::underRoot(folder.path()).fftWisdomFile();

    double first = 0, measured = 0, nextFirst = 0, nextMeasured = 0;
    if (!inFreshProcess(input, wisdom, first, measured) || !inFreshProcess(input, wisdom, nextFirst, nextMeasured)) {
        std::fprintf(stderr, "first_preview: a preview process failed\n");
        return 1;
    }
    std::printf("First preview after installing (no plan, no wisdom): %.3f s (goal <= 1.0)\n", first);
    std::printf("The same preview once its size is measured: %.3f s\n", measured);
    std::printf("First preview of the next start (plans from the wisdom file): %.3f s (goal <= 1.0)\n", nextFirst);
    return 0;
}
