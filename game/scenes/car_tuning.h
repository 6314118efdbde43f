#pragma once
// The driving values of the eight player cars, decided here in one place.
#include "game/car/car.h"

// Car 0 keeps every default of the Car component (one life, the default gear table and
// factors). The others follow the hall's parameter bars: lives from the life bar (1/3,
// 2/3, 1 give 1, 2, 3 lives); each tenth of the speed bar above the first car's adds one
// unit per second to every gear's base and top speed and a little to the acceleration;
// each tenth of the handling bar above the first car's adds one to the steering
// sensitivity.
CarTuning playerCarTuning(int index);
