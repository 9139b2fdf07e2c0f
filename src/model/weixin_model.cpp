#include "model/weixin_model.h"
