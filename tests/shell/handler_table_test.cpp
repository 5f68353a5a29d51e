#include <gtest/gtest.h>

#include "shell/game_app.h"
#include "shell/state.h"

namespace {

void First() {}
void Second() {}

TEST(HandlerTable, StartsEmptyInStateZero) {
  GameApp app;
  EXPECT_EQ(app.currentState, STATE_INIT);
  for (StateHandler handler : app.handlers) EXPECT_EQ(handler, nullptr);
  EXPECT_EQ(app.hwnd, nullptr);
  EXPECT_EQ(app.display.ddraw, nullptr);
  EXPECT_EQ(app.windowStyle, 0u);
}

TEST(HandlerTable, SetHandlerStoresOnceAndRefusesTheRest) {
  GameApp app;
  EXPECT_EQ(app.SetHandler(STATE_TITLE, First), 1);
  EXPECT_EQ(app.SetHandler(STATE_COUNT - 1, First), 1);
  struct Refusal {
    const char* why;
    int32_t index;
    StateHandler handler;
  };
  const Refusal refusals[] = {
      {"slot taken", STATE_TITLE, Second},
      {"null handler", STATE_STAGE, nullptr},
      {"negative index", -1, Second},
      {"past the table", STATE_COUNT, Second},
      {"far past the table", INT32_MAX, Second},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(app.SetHandler(r.index, r.handler), 0) << r.why;
  EXPECT_EQ(app.handlers[STATE_TITLE], First) << "a registered handler is never replaced";
  EXPECT_EQ(app.handlers[STATE_STAGE], nullptr);
}

TEST(HandlerTable, SetStateSelectsOnlyRegisteredStates) {
  GameApp app;
  app.SetHandler(STATE_INIT, First);
  app.SetHandler(STATE_CLEAR, Second);
  stateEntered = 0;
  for (int32_t refused : {-1, STATE_TITLE, STATE_COUNT, INT32_MIN}) {
    EXPECT_EQ(app.SetState(refused), 0) << refused;
    EXPECT_EQ(app.currentState, STATE_INIT) << refused;
  }
  EXPECT_EQ(app.SetState(STATE_CLEAR), 1);
  EXPECT_EQ(app.currentState, STATE_CLEAR);
  EXPECT_EQ(stateEntered, 0) << "switching leaves the set-up flag to the caller";
}

}  // namespace
