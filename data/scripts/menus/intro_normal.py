# The shell's start-up script: notes which intro plays, then waits for the menu to run
# and for the intro's end.
def main():
    mode = strcatint("intro", 1)
    if mode == "intro1":
        setGameVar("intro_mode", 1)
    elif mode == "intro2":
        setGameVar("intro_mode", 2)
    else
        setGameVar("intro_mode", 3)
    endif
    waittimed(0.5)
    waitsignal("intro_done")
    setGameVar("intro_mode", 0)

if __name__ == "__main__":
    main()
