// The frames that open and close every daifugo and reversi screen: state 0 is an empty frame,
// state 1 an empty frame that starts the 60-frame fade-in; the last state is an empty frame that
// stops every sound and hands the application its next scene state.
#pragma once

class App;
class Fade;

constexpr int kSceneFadeFrames = 60;

// Runs states 0 and 1 (advancing the state): true when it ran the frame.
bool RunOpeningFrame(int* state, Fade* fade);
// The closing frame: sounds stopped, the application sent to `next`.
void RunClosingFrame(App* app, int next);
