// Shared audio-source behaviour: conversion, voice expansion, bursts, output types.
#include "decoder/AudioSource.h"

#include <gtest/gtest.h>
