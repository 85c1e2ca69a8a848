/* Preloaded into a measured program: notes when its first frame is presented (seconds since the launch
 * time the measuring script passes in MEASURE_T0_NS, CLOCK_MONOTONIC), how many frames it presents between
 * MEASURE_FROM_S and MEASURE_TO_S after the launch, and how many pixels those frames drew per pixel of the
 * picture (clears and triangles, each cut to the clip rectangle and the picture), and writes them to
 * MEASURE_OUT (at the first frame and again once the span is over). With MEASURE_CALLS set, the draw calls
 * of the first frame in the span are listed there too (texture, its size, blend mode, triangles, pixels).
 * Each frame of the span is also timed on the main thread: from one present's return to the next, the time
 * spent inside SDL_RenderPresent (the renderer's flush, the driver and the swap), inside SDL_Delay (the
 * frame loop's wait for its rate) and the rest (game logic and submitting the draws). With MEASURE_ON_SIGNAL
 * set the span is not a time after the launch: it begins at SIGUSR1 and ends at SIGUSR2. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double launch = -1.0, from = 4.0, to = 12.0, first = -1.0;
static long frames = 0;
static double drawn = 0.0, screen = 0.0; /* pixels, over the span */
static double frameDrawn = 0.0;          /* pixels of the frame being drawn */
static int listing = 0, listed = 0;      /* the frame being listed; done */
static FILE* calls = NULL;

static int reported = 0;

/* Per-frame milliseconds over the span: the whole frame, inside present, the rest outside delays. */
#define MAX_FRAMES 20000
static float frameMs[MAX_FRAMES], presentMs[MAX_FRAMES], busyMs[MAX_FRAMES];
static long timed = 0;
static double lastReturn = -1.0, delayed = 0.0; /* delayed: the main thread's, since the last present */
static pthread_t mainThread;
static volatile sig_atomic_t signalled = 0; /* 1 after SIGUSR1, 2 after SIGUSR2 */

static void onSignal(int number) {
    signalled = number == SIGUSR1 ? 1 : 2;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

__attribute__((constructor)) static void start(void) {
    const char* t0 = getenv("MEASURE_T0_NS");
    launch = t0 ? (double)strtoll(t0, NULL, 10) * 1e-9 : now();
    mainThread = pthread_self();
    if (getenv("MEASURE_ON_SIGNAL")) {
        from = 1e30, to = 1e30;
        signal(SIGUSR1, onSignal);
        signal(SIGUSR2, onSignal);
    }
    if (getenv("MEASURE_FROM_S"))
        from = atof(getenv("MEASURE_FROM_S"));
    if (getenv("MEASURE_TO_S"))
        to = atof(getenv("MEASURE_TO_S"));
}

static int byValue(const void* a, const void* b) {
    const float x = *(const float*)a, y = *(const float*)b;
    return (x > y) - (x < y);
}

/* The mean, median, 95th percentile and maximum of the span's values, as "<name>_mean" and so on. */
static void summary(FILE* f, const char* name, float* values) {
    if (timed == 0)
        return;
    double sum = 0.0;
    for (long i = 0; i < timed; ++i)
        sum += values[i];
    qsort(values, (size_t)timed, sizeof(float), byValue);
    fprintf(f, "%s_mean %.4f\n%s_p50 %.4f\n%s_p95 %.4f\n%s_max %.4f\n", name, sum / (double)timed, name,
            values[timed / 2], name, values[timed * 95 / 100], name, values[timed - 1]);
}

static void report(void) {
    const char* out = getenv("MEASURE_OUT");
    FILE* f = out ? fopen(out, "w") : NULL;
    if (f) {
        fprintf(f, "first %.6f\nframes %ld\noverdraw %.4f\n", first, frames,
                screen > 0 ? drawn / screen : 0.0);
        if (reported) {
            fprintf(f, "span %.4f\n", to - from);
            summary(f, "frame_ms", frameMs);
            summary(f, "present_ms", presentMs);
            summary(f, "busy_ms", busyMs);
        }
        fclose(f);
    }
}

void SDL_Delay(Uint32 ms) {
    static void (*real)(Uint32) = NULL;
    if (real == NULL) {
        real = (void (*)(Uint32))dlsym(RTLD_NEXT, "SDL_Delay");
    }
    const double t = now();
    real(ms);
    if (pthread_equal(pthread_self(), mainThread)) {
        delayed += now() - t;
    }
}

/* The part of the picture that drawing reaches: the clip rectangle within the output. */
static void drawable(SDL_Renderer* renderer, double box[4]) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    box[0] = 0, box[1] = 0, box[2] = w, box[3] = h;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer, &clip);
        box[0] = clip.x, box[1] = clip.y, box[2] = clip.x + clip.w, box[3] = clip.y + clip.h;
    }
}

/* The area of a triangle cut to the box (Sutherland-Hodgman against its four sides). */
static double clippedArea(const float* x, const float* y, const double box[4]) {
    double px[16], py[16], qx[16], qy[16];
    int n = 3;
    for (int i = 0; i < 3; ++i)
        px[i] = x[i], py[i] = y[i];
    for (int side = 0; side < 4 && n > 0; ++side) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double a = side == 0   ? px[i] - box[0]
                             : side == 1 ? box[2] - px[i]
                             : side == 2 ? py[i] - box[1]
                                         : box[3] - py[i];
            const double b = side == 0   ? px[j] - box[0]
                             : side == 1 ? box[2] - px[j]
                             : side == 2 ? py[j] - box[1]
                                         : box[3] - py[j];
            if (a >= 0)
                qx[m] = px[i], qy[m] = py[i], ++m;
            if ((a >= 0) != (b >= 0)) {
                const double t = a / (a - b);
                qx[m] = px[i] + (px[j] - px[i]) * t, qy[m] = py[i] + (py[j] - py[i]) * t, ++m;
            }
        }
        n = m;
        for (int i = 0; i < n; ++i)
            px[i] = qx[i], py[i] = qy[i];
    }
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += px[i] * py[j] - px[j] * py[i];
    }
    return area < 0 ? -area * 0.5 : area * 0.5;
}

int SDL_RenderClear(SDL_Renderer* renderer) {
    static int (*real)(SDL_Renderer*) = NULL;
    if (real == NULL) {
        real = (int (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderClear");
    }
    double box[4];
    drawable(renderer, box);
    frameDrawn += (box[2] - box[0]) * (box[3] - box[1]);
    if (calls && listing && !listed) {
        fprintf(calls, "clear %.0f\n", (box[2] - box[0]) * (box[3] - box[1]));
    }
    return real(renderer);
}

int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int count,
                       const int* indices, int indexCount) {
    static int (*real)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int) = NULL;
    if (real == NULL) {
        real = (int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int))dlsym(
            RTLD_NEXT, "SDL_RenderGeometry");
    }
    double box[4];
    drawable(renderer, box);
    const int corners = indices ? indexCount : count;
    double area = 0.0;
    for (int i = 0; i + 2 < corners; i += 3) {
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const SDL_Vertex* v = &vertices[indices ? indices[i + k] : i + k];
            x[k] = v->position.x, y[k] = v->position.y;
        }
        area += clippedArea(x, y, box);
    }
    frameDrawn += area;
    if (calls && listing && !listed) {
        int w = 0, h = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        if (texture) {
            SDL_QueryTexture(texture, NULL, NULL, &w, &h);
            SDL_GetTextureBlendMode(texture, &blend);
        } else {
            SDL_GetRenderDrawBlendMode(renderer, &blend);
        }
        fprintf(calls, "geometry texture %p %dx%d blend %d triangles %d pixels %.0f colour %d,%d,%d,%d\n",
                (void*)texture, w, h, (int)blend, corners / 3, area, vertices[0].color.r, vertices[0].color.g,
                vertices[0].color.b, vertices[0].color.a);
    }
    return real(renderer, texture, vertices, count, indices, indexCount);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    if (real == NULL) {
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    const double called = now();
    real(renderer);
    const double returned = now();
    const double t = returned - launch;
    if (signalled == 1 && from > 1e29) {
        from = t;
    } else if (signalled == 2 && to > 1e29) {
        to = t;
    }
    if (t >= from && t < to && lastReturn >= 0.0 && timed < MAX_FRAMES) {
        frameMs[timed] = (float)((returned - lastReturn) * 1e3);
        presentMs[timed] = (float)((returned - called) * 1e3);
        busyMs[timed] = (float)((called - lastReturn - delayed) * 1e3);
        ++timed;
    }
    lastReturn = returned;
    delayed = 0.0;
    if (first < 0.0) {
        first = t;
    }
    if (t >= from && t < to) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        ++frames;
        drawn += frameDrawn;
        screen += (double)w * h;
        if (listing && !listed) {
            listed = 1;
            if (calls) {
                fprintf(calls, "frame %.0f of %d x %d\n", frameDrawn, w, h);
                fflush(calls);
            }
        }
        if (calls == NULL && getenv("MEASURE_CALLS")) {
            calls = fopen(getenv("MEASURE_CALLS"), "w");
        }
        listing = 1;
    }
    frameDrawn = 0.0;
    if (first == t || (t >= to && !reported)) {
        reported = t >= to;
        report();
    }
}
