/* The floor of the whole-program figures: an SDL2 window of the game's size with an accelerated renderer
 * asking for vsync and an open audio device playing silence, cleared and presented at 60 frames a second
 * until it is closed. With BARE_TEXTURED_QUAD set it also draws one small blended textured quad a frame:
 * what a renderer costs once it draws anything at all (a software GL compiles its shaders then). */
#include <SDL.h>

#include <stdlib.h>
#include <string.h>

static void silence(void* user, Uint8* stream, int len) {
    (void)user;
    memset(stream, 0, (size_t)len);
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (renderer == NULL) {
        SDL_Log("window: %s", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = silence;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0);
    if (audio != 0) {
        SDL_PauseAudioDevice(audio, 0);
    }
    SDL_Texture* quad = NULL;
    if (getenv("BARE_TEXTURED_QUAD") != NULL) {
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        if (pixels != NULL) {
            SDL_FillRect(pixels, NULL, SDL_MapRGBA(pixels->format, 255, 255, 255, 128));
            quad = SDL_CreateTextureFromSurface(renderer, pixels);
            SDL_FreeSurface(pixels);
        }
        if (quad != NULL) {
            SDL_SetTextureBlendMode(quad, SDL_BLENDMODE_BLEND);
        }
    }
    const double frequency = (double)SDL_GetPerformanceFrequency();
    int running = 1;
    while (running) {
        const Uint64 begun = SDL_GetPerformanceCounter();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = 0;
            }
        }
        SDL_SetRenderDrawColor(renderer, 12, 14, 30, 255);
        SDL_RenderClear(renderer);
        if (quad != NULL) {
            const SDL_Color white = {255, 255, 255, 255};
            const SDL_Vertex corners[4] = {{{238.0f, 448.0f}, white, {0.0f, 0.0f}},
                                           {{302.0f, 448.0f}, white, {1.0f, 0.0f}},
                                           {{302.0f, 512.0f}, white, {1.0f, 1.0f}},
                                           {{238.0f, 512.0f}, white, {0.0f, 1.0f}}};
            const int triangles[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, quad, corners, 4, triangles, 6);
        }
        SDL_RenderPresent(renderer);
        const double left = 1.0 / 60.0 - (double)(SDL_GetPerformanceCounter() - begun) / frequency;
        if (left > 0.001) {
            SDL_Delay((Uint32)(left * 1000.0));
        }
    }
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    if (quad != NULL) {
        SDL_DestroyTexture(quad);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
