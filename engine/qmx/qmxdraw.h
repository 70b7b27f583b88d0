// Model drawing: walks a fixed-up model's nodes and mesh instances, uploads node, bone and morph
// state and files the material-bound display lists of its primitive groups as draw items.
#pragma once

#include "engine/qmx/qmxanim.h"
#include "engine/qmx/qmxcontext.h"
#include "engine/qmx/qmxmodel.h"

// 0 when anything was drawn, 13 when nothing was. The palette holds one matrix per node (or
// null: the model's rest pose); the world matrix places the model.
int qmxContextDrawModel(qmxRenderList* l, const qmxModelFile* model, const qmxMatrix* palette,
                        const qmxMatrix* world, const qmxAnimTimes* times);
