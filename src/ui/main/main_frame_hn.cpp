#include "ui/main/main_frame_hn.h"
