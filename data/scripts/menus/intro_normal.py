# The shell's start-up script: notes which intro plays. The intro is the start screen's
# backdrop movie, which plays behind the menu and ends with it, so nothing waits on it.
def main():
    mode = strcatint("intro", 1)
    if mode == "intro1":
        setGameVar("intro_mode", 1)
    elif mode == "intro2":
        setGameVar("intro_mode", 2)
    else
        setGameVar("intro_mode", 3)
    endif

if __name__ == "__main__":
    main()
