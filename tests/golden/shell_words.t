How a command line becomes words: two blanks make no empty word (FORMAT
gets the one word 1, not an empty word read as unit 0); only ten words are
taken (the unit 7 after the tenth word is never seen, while RDCHK 1 7
refuses it); a 200-character line uses its first 127 characters (HELP and
blanks) and drops the rest; di is DISPLAY and exi is EXIT.
@sh rivuzaz-disk create disk.img --cylinders 20 --heads 2
@sh printf 'PAIR 20x2:19:10:19:1:5:1\n10:0:2\n-1:0:2\n0\n' > RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



1


format  1
yes
rdchk 1 1 1 1 1 1 1 1 1 7
rdchk 1 7
help                                                                                                                           ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ
di
exi
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	PAIR 20x2       
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 1...
\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19
Cmd: 
Checking logical drive 1...
\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19
Cmd: 
Cmd: 
@include help
Cmd: ** Drive parameters **
	Name:				PAIR 20x2
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		20
	Number of heads:		2
	Step rate code:			05 hex
	Write precompensation cylinder:	10
	Landing zone cylinder:		19
	Tracks reserved for alternate sectors:	1

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	1 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			170
	Free bytes:			84480
    Logical drive 1
	Starting cylinder:		5
	Starting head:			1
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			493
	Free bytes:			248832

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

AST is not valid

Cmd: \
@stderr
\aBad logical unit number
@status 0
