// Every screen of the game, for the code that pushes them (the game manager, the scene entry).
#pragma once

#include "game/ui/coin_ui.h"
#include "game/ui/config_ui.h"
#include "game/ui/continue_ui.h"
#include "game/ui/end_game_ui.h"
#include "game/ui/gift_ui.h"
#include "game/ui/in_game_ui.h"
#include "game/ui/loading_ui.h"
#include "game/ui/modal_hint_ui.h"
#include "game/ui/login_ui.h"
#include "game/ui/pause_ui.h"
#include "game/ui/preview_ui.h"
#include "game/ui/select_cube_ui.h"
#include "game/ui/share_ui.h"
