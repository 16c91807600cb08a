#include "ui/main_frame_hn.h"
