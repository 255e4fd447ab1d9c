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
#include "preview/PreviewTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ostrel;
using Clock = std::chrono::steady_clock;
constexpr double rate = 48000;

std::vector<float> decayingNoise(size_t length, double seconds, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = noise(random) * float(std::exp(-6.9 * double(i) / (seconds * rate)));
    return out;
}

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
    std::vector<float> left(size_t(previewSampleSeconds * rate)), right(left.size());
    for (size_t hit = 0; hit < 80; ++hit) {
        const auto burst = decayingNoise(6000, 0.1, uint32_t(hit));
        const size_t at = hit * size_t(rate / 4);
        for (size_t i = 0; i < burst.size() && at + i < left.size(); ++i) {
            left[at + i] = burst[i];
            right[at + i] = burst[i] * 0.7f;
        }
    }
    previewtest::writeBytes(sample, previewtest::wavBytes({left, right}, rate, previewtest::SampleFormat::pcm24));
    previewtest::writeWav(response, {decayingNoise(size_t(6 * rate), 5.0, 200), decayingNoise(size_t(6 * rate), 5.0, 201)},
                          rate);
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
