// The player's room furniture (eight slots), clothing (four slots) and position record, saved as the
// blocks "tezfurniture" (32 bytes), "tezcloth" (16 bytes) and "tezplayerinfo" (12 bytes); the first
// field change of a new game and the moon test of the field.
#pragma once

#include <cstdint>

// Furniture numbers 0-9 per slot; the model getters give number + the slot's model base.
int32_t kmqujGetFurnitureBed();
int32_t kmqujGetFurnitureFloor();
int32_t kmqujGetFurnitureCloset();
int32_t kmqujGetFurnitureStand();
int32_t kmqujGetFurnitureDesk();
int32_t kmqujGetFurnitureMirror();
int32_t kmqujGetFurnitureWall();
int32_t kmqujGetFurnitureCurtain();
int32_t kmqujGetFurnitureBedItem();
int32_t kmqujGetFurnitureFloorItem();
int32_t kmqujGetFurnitureClosetItem();
int32_t kmqujGetFurnitureStandItem();
int32_t kmqujGetFurnitureDeskItem();
int32_t kmqujGetFurnitureMirrorItem();
int32_t kmqujGetFurnitureWallItem();
int32_t kmqujGetFurnitureCurtainItem();
int32_t kmqujSetFurnitureBed(int32_t n);
int32_t kmqujSetFurnitureFloor(int32_t n);
int32_t kmqujSetFurnitureCloset(int32_t n);
int32_t kmqujSetFurnitureStand(int32_t n);
int32_t kmqujSetFurnitureDesk(int32_t n);
int32_t kmqujSetFurnitureMirror(int32_t n);
int32_t kmqujSetFurnitureWall(int32_t n);
int32_t kmqujSetFurnitureCurtain(int32_t n);

// Clothing: head 0-19, upper 0-29, lower 0-29, glasses (negative = none).
int32_t kmqujGetClothHead();
int32_t kmqujGetClothUpper();
int32_t kmqujGetClothLower();
int32_t kmqujGetClothMegane();
int32_t kmqujSetClothHead(int32_t n);
int32_t kmqujSetClothUpper(int32_t n);
int32_t kmqujSetClothLower(int32_t n);
int32_t kmqujSetClothMegane(int32_t n);
int32_t kmqujGetClothHeadItem();
int32_t kmqujGetClothUpperItem();
int32_t kmqujGetClothLowerItem();
int32_t kmqujGetClothMeganeItem();

// Position and field change.
void kmtezRestorePlayerInfo();
void kmqujNewChangeField();
int32_t kmqujIsNotFullMoon();

// Save blocks; a setter given another size than its block logs the error and gives the record its
// defaults (furniture 0, the first outfit without glasses, the new game's start).
void* kmqujGetSaveFurniture(int32_t* size);
void kmqujSetSaveFurniture(const void* data, int32_t size);
void* kmqujGetSaveCloth(int32_t* size);
void kmqujSetSaveCloth(const void* data, int32_t size);
void* kmtezGetSavePlayerInfo(int32_t* size);
void kmtezSetSavePlayerInfo(const void* data, int32_t size);
