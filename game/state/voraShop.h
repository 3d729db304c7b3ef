// The shop assortments by fortune level (general shop, clothes shop, hair salon) and the pawnshop list,
// the experience values of the soul orbs and the placement classes of the island's maps.
#pragma once

#include <cstdint>

int32_t kmvoraGetShopItemNum(int32_t level);
int32_t kmvoraGetShopItem(int32_t level, int32_t index);
int32_t kmvoraGetStatueCompFlag();
int32_t kmvoraGetClothShopItemNum(int32_t level);
int32_t kmvoraGetClothShopItem(int32_t level, int32_t index);
int32_t kmvoraGetHairShopItemNum(int32_t level);
int32_t kmvoraGetHairShopItem(int32_t level, int32_t index);
int32_t kmvoraGetPawnshopItemNum();
int32_t kmvoraGetPawnshopItem(int32_t n);
int32_t kmvoraGetSoulExp(int32_t item);
int32_t kmvoraGetSoulExpByModel(int32_t model);
int32_t kmvoraIsMapClass1(int32_t map);
int32_t kmvoraIsMapClass2(int32_t map);
int32_t kmvoraIsMapClass3(int32_t map);
int32_t kmvoraIsMapClass4(int32_t map);
int32_t kmvoraIsMapClass5(int32_t map);
