// Dragging the lab's sun azimuth slider with the mouse, as a hand does: each step moves the held
// slider one pixel (two or three degrees) and draws one frame, which is what the user sees
// follow the slider. At 1024 x 1024 the frames while dragging only re-light the shading; letting
// the slider go casts the exact light map, which the last benchmark times.
#include <benchmark/benchmark.h>

#include "RunningDemo.h"
#include "demo/Tavrune.h"

namespace {

std::vector<std::string> SizedArguments(int mapSize, int patches, bool groundCache = true)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.push_back("-mapsize:" + std::to_string(mapSize));
    arguments.push_back("-patches:" + std::to_string(patches));
    arguments.push_back(groundCache ? "-groundcache:1" : "-groundcache:0");
    return arguments;
}

// The mouse on the sun azimuth slider of the open lab, sweeping its track back and forth.
class SunSliderHand {
public:
    explicit SunSliderHand(Tavrune& demo)
    {
        SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_F4, 1);
        SendMessage(DXUTGetHWND(), WM_KEYUP, VK_F4, 0xC0000001);
        Frame();  // the lab places its panel when it first draws
        if (const CDXUTSlider* slider = demo.lab.SunAzimuthSlider())
            track = slider->GetScreenRect();
        x = (track.left + track.right) / 2;
        y = (track.top + track.bottom) / 2;
    }

    bool OnSlider() const { return track.right > track.left; }
    void Press() { SendLeftMouse(WM_LBUTTONDOWN, x, y); }
    void Move()
    {
        if (x + step <= track.left + 8 || x + step >= track.right - 8)
            step = -step;
        x += step;
        SendLeftMouse(WM_MOUSEMOVE, x, y);
    }
    void Release() { SendLeftMouse(WM_LBUTTONUP, x, y); }

private:
    RECT track{0, 0, 0, 0};
    int x = 0, y = 0, step = 1;
};

void Drag(benchmark::State& state, int mapSize, int patches, bool groundCache = true)
{
    RunningApp<Tavrune> demo(SizedArguments(mapSize, patches, groundCache));
    SunSliderHand hand(*demo);
    if (!hand.OnSlider()) {
        state.SkipWithError("the lab has no sun azimuth slider");
        return;
    }
    TimeHeldSteps(state, hand, [&] { return demo->lab.SunHeld(); }, "the slider was not held");
}

// The argument is -groundcache's.
void BM_SunDrag_256(benchmark::State& state)
{
    Drag(state, 256, 10, state.range(0) != 0);
}
BENCHMARK(BM_SunDrag_256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SunDrag_1024(benchmark::State& state)
{
    Drag(state, 1024, 20);
}
BENCHMARK(BM_SunDrag_1024)->Unit(benchmark::kMillisecond);

// From the slider let go to the frame that shows the exact light map for where it stopped.
void SunRelease(benchmark::State& state, int mapSize, int patches)
{
    RunningApp<Tavrune> demo(SizedArguments(mapSize, patches));
    SunSliderHand hand(*demo);
    if (!hand.OnSlider()) {
        state.SkipWithError("the lab has no sun azimuth slider");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        hand.Press();
        hand.Move();
        Frame();
        state.ResumeTiming();
        hand.Release();
        Frame();
    }
}

void BM_SunRelease_1024(benchmark::State& state)
{
    SunRelease(state, 1024, 20);
}
BENCHMARK(BM_SunRelease_1024)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SunRelease_2048(benchmark::State& state)
{
    SunRelease(state, 2048, 40);
}
BENCHMARK(BM_SunRelease_2048)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
