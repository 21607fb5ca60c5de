#include "app/model/CamTable.h"

TCamRow CamTable[kCamTableRows];
std::int32_t CamCount = 0;
std::int32_t TrackCount = 0;
